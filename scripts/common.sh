# Shared by scripts/run, scripts/test, bench/run and fuzz/run: the packages the
# project needs and the steps that install them and configure and build a build
# folder. Build chatter goes to standard error so that standard output holds
# only what the tool prints.

# Every Debian package the project needs, in one place. The first group builds
# and runs the tool; the second adds what the tests, fuzzing and benchmarks
# use; the third is only for profiling by hand (bench/run --profile), installed
# when asked for.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libplist-dev libutf8proc-dev
  libcairo2-dev libpango1.0-dev fonts-liberation fontconfig libacl1-dev
  libattr1-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev poppler-utils qpdf
  clang libclang-rt-14-dev hyperfine)
PROFILE_PACKAGES=(valgrind time)

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# install_packages NAME... installs those of the named packages that are
# missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "Installing needs root: run as root, or install sudo." >&2
      return 1
    }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq >&2 &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >&2
}

# configure_and_build [--target NAME] DIR [CMAKE ARGS...] configures DIR with
# exactly the given CMake arguments and builds it (only target NAME when
# given). The arguments of the last configuration are kept in DIR; while they
# are the same, DIR is not configured again, and cmake --build sees to changed
# CMake files itself. Other arguments configure DIR afresh, so that an option
# left out returns to its default instead of keeping its cached value.
configure_and_build() {
  local target=()
  if [ "$1" = --target ]; then
    target=(--target "$2")
    shift 2
  fi
  local dir="$1"
  shift
  local stamp="$dir/configure-arguments" arguments
  arguments="$(printf '%q ' -S "$ROOT" -G Ninja "$@")"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$arguments" ]; then
    rm -f "$stamp"
    cmake --fresh -S "$ROOT" -B "$dir" -G Ninja "$@" >&2 || return 1
    printf '%s' "$arguments" >"$stamp"
  fi
  cmake --build "$dir" "${target[@]}" >&2
}
