# NSPR and protobuf as static libraries for 32-bit Windows, built once into the cache.
# shellcheck shell=bash

# Raise the number when a recipe below changes. cmake/mingw-i686.cmake looks here.
export KEYVANE_WINDOWS_DEPS=$cache/windows-deps-1

need_windows_deps() {
  need_packages g++-mingw-w64-i686-posix make
  cached "$KEYVANE_WINDOWS_DEPS" build_windows_deps
}

build_windows_deps() {
  mkdir "$KEYVANE_WINDOWS_DEPS"/{work,include,lib,licenses}
  say "Cross-building NSPR 4.36 into $cache (once, about a minute)"
  quietly build_nspr
  say "Cross-building protobuf 3.21.12 into $cache (once, about a minute)"
  quietly build_protobuf
  rm -rf "$KEYVANE_WINDOWS_DEPS/work"
}

build_nspr() {
  cd "$KEYVANE_WINDOWS_DEPS/work"
  unpack_source trixie nspr nspr_4.36.orig.tar.gz \
    55dec317f1401cd2e5dba844d340b930ab7547f818179a4002bce62e6f1c6895
  mkdir nspr-build
  cd nspr-build
  # To this configure script, --host is the machine that builds.
  HOST_CC=gcc HOST_CFLAGS=-DXP_UNIX CC=i686-w64-mingw32-gcc-posix \
    RC=i686-w64-mingw32-windres WINDRES=i686-w64-mingw32-windres \
    ../nspr/nspr/configure --host=x86_64-linux-gnu --build=x86_64-linux-gnu \
    --target=i686-w64-mingw32 --enable-win32-target=WIN95 --disable-debug --enable-optimize
  make
  cp -rL dist/include/nspr "$KEYVANE_WINDOWS_DEPS/include"
  cp -L dist/lib/libnspr4_s.a "$KEYVANE_WINDOWS_DEPS/lib"
  cp ../nspr/nspr/LICENSE "$KEYVANE_WINDOWS_DEPS/licenses/nspr.txt"
}

build_protobuf() {
  local toolchain=$PWD/cmake/mingw-i686.cmake
  cd "$KEYVANE_WINDOWS_DEPS/work"
  unpack_source bookworm protobuf protobuf_3.21.12.orig.tar.gz \
    930c2c3b5ecc6c9c12615cf5ad93f1cd6e12d0aba862b572e076259970ac3a53
  cmake -S protobuf -B protobuf-build -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$KEYVANE_WINDOWS_DEPS" \
    -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_WITH_ZLIB=OFF
  cmake --build protobuf-build --target install
  cp protobuf/LICENSE "$KEYVANE_WINDOWS_DEPS/licenses/protobuf.txt"
}
