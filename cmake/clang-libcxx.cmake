# Build with clang and its own standard library, libc++ (Debian: clang,
# libc++-14-dev, libc++abi-14-dev), as on systems whose toolchain is clang's:
#   cmake -S . -B build-libcxx -DCMAKE_TOOLCHAIN_FILE=cmake/clang-libcxx.cmake
# GoogleTest is then built from its sources, since the installed one is built
# against the other standard library.
find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(RV_GTEST_FROM_SOURCE ON CACHE BOOL "" FORCE)
