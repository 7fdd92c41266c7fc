# The Debian packages the scripts and suites use, in named groups, and the one routine that
# installs those the machine lacks. Sourced, not run:
#
#   . scripts/packages.sh
#   install_missing GROUP...     every package of the groups that is missing
#   install_packages PACKAGE...  the named packages that are missing
#
# Groups:
#   build    compiler, make, CMake and the libraries of the engine (libfathom for the endgame
#            tables), its suites and benchmarks
#   test     the real clients and checkers the suites run: xboard under Xvfb against
#            fairymax, polyglot, gnuchess's book, the manual-page checkers, python3 for
#            the UCI clock test (the build's configure step looks for it), and fathom and
#            stockfish, the references for the endgame tables
#   package  the Debian package and its checks (lintian; a Debian engine's plugin file to
#            compare the header with)
#   win32    the MinGW-w64 cross build
#   wine     Wine, to run the Windows build
#   fuzz     clang with libFuzzer's runtime
#   match    xboard under Xvfb for scripts/xboard_match.sh (the opponents come on demand)
#   soak     the stdin soak's driver
#   format   clang-format, which lays out the C++ sources (scripts/format.sh)
# Installs go through apt-get, as root or with sudo, without recommended packages: only what
# the groups name, and what those packages depend on, is added.

packages_of() {
  case $1 in
    build) echo g++ make cmake libboost-dev libgtest-dev libbenchmark-dev libfathom-dev ;;
    test) echo xboard xvfb xauth fairymax polyglot gnuchess-book groff man-db mandoc python3 fathom stockfish ;;
    package) echo dpkg-dev file gzip lintian groff man-db mandoc fairymax ;;
    win32) echo g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest ;;
    wine) echo wine wine64 ;;
    fuzz) echo clang libclang-rt-dev ;;
    match) echo xboard xvfb xauth ;;
    soak) echo python3 ;;
    format) echo clang-format ;;
    *) echo "packages.sh: no package group '$1'" >&2; return 2 ;;
  esac
}

have_command() { PATH=$PATH:/usr/games command -v "$1" >/dev/null; }

# What shows that a package is here: the command or file the scripts use from it, so that a
# tool installed some other way counts too; else dpkg's record.
package_present() {
  case $1 in
    g++|make|cmake|file|gzip|groff|mandoc|lintian|xauth|clang|clang-format|python3|xboard|polyglot|fairymax|phalanx|wine|fathom|stockfish)
      have_command "$1" ;;
    man-db) have_command man ;;
    xvfb) have_command xvfb-run ;;
    dpkg-dev) have_command dpkg-shlibdeps ;;
    libboost-dev) [ -f /usr/include/boost/unordered_map.hpp ] ;;
    libgtest-dev) [ -f /usr/include/gtest/gtest.h ] ;;
    libbenchmark-dev) [ -f /usr/include/benchmark/benchmark.h ] ;;
    libfathom-dev) [ -f /usr/include/tbprobe.h ] ;;
    googletest) [ -f /usr/src/googletest/CMakeLists.txt ] ;;
    gnuchess-book) [ -f /usr/share/games/gnuchess/book.bin ] ;;
    g++-mingw-w64-x86-64-posix) have_command x86_64-w64-mingw32-g++-posix ;;
    gcc-mingw-w64-x86-64-posix) have_command x86_64-w64-mingw32-gcc-posix ;;
    binutils-mingw-w64-x86-64) have_command x86_64-w64-mingw32-objdump ;;
    wine64) [ -e /usr/lib/wine/wine64 ] ;;
    libclang-rt-dev) compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ;;
    *) dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$' ;;
  esac
}

packages_updated=0

install_packages() {
  local need=() p
  for p in "$@"; do
    package_present "$p" || need+=("$p")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: missing ${need[*]}; run as root, or install them with apt-get" >&2
      return 1
    fi
    sudo=sudo
  fi
  echo "setup: installing ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [ $packages_updated = 0 ]; then
    $sudo apt-get update -qq
    packages_updated=1
  fi
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}

install_missing() {
  local all=() group
  for group in "$@"; do
    all+=($(packages_of "$group")) || return
  done
  install_packages "${all[@]}"
}
