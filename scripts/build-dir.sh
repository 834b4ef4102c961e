# shellcheck shell=bash
# Sourced by scripts/run and scripts/test: configures build/ and finds what it built.
# Keeps the generator build/ was made with; a new build/ gets Ninja (or CMake's default when
# Ninja is missing). Builds use every core of the machine.

JOBS="$(nproc 2>/dev/null || echo 2)"

# configure_build [CMAKE_OPTION...]: the options (-DLEAP_WARNINGS_AS_ERRORS=ON, …) are kept in
# build/ for later runs.
configure_build() {
  if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build "$@" >/dev/null
  elif command -v ninja >/dev/null; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  else
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
}

# build_targets TARGET...: builds only these (and what they need).
build_targets() {
  cmake --build build --config RelWithDebInfo --parallel "$JOBS" --target "$@"
}

# built_program DIR NAME: the path of a built program, in DIR or, with a multi-configuration
# generator, in its configuration's folder below DIR.
built_program() {
  local candidate
  for candidate in "build/$1/$2" "build/$1/RelWithDebInfo/$2"; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "scripts: $2 was not found in build/$1 after building it" >&2
  return 1
}
