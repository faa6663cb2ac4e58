# Shared by scripts/run and scripts/test: the packages the project needs and
# the steps that install them and configure a build folder. Build chatter goes
# to standard error so that standard output holds only what the tool prints.

# Every Debian package the project needs, in one place. The first group builds
# and runs the tool; the second adds what the tests, fuzzing and benchmarks use.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libplist-dev libutf8proc-dev
  libcairo2-dev libpango1.0-dev fonts-liberation fontconfig)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev poppler-utils qpdf
  clang libclang-rt-14-dev hyperfine)

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# install_packages NAME... installs those of the named packages that are missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >&2 &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >&2
}

# configure_and_build DIR [CMAKE ARGS...] configures DIR when needed and builds it.
configure_and_build() {
  local dir="$1"
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >&2 || return 1
  fi
  cmake --build "$dir" >&2
}

# Only for profiling by hand (bench/run --profile); installed when asked for.
PROFILE_PACKAGES=(valgrind time)
