# Shared by the scripts: installs the Debian packages that are missing.

# Another apt may hold the package lock for minutes (a newly booted machine
# runs its automatic upgrades): wait for it rather than fail at once.
AptLockSeconds=600

ensure_packages() {
    local missing=()
    local status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || status=
        [ "$status" = "install ok installed" ] || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$AptLockSeconds" update -q || true
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$AptLockSeconds" install -y -q \
        --no-install-recommends "${missing[@]}"
}

# True when the build folder $1, configured, has the target $2. The list is
# read whole before it is searched: piped into grep -q, which leaves at the
# first match, cmake would be killed writing the rest, and under pipefail
# that would count as no such target.
build_has_target() {
    local targets
    targets=$(cmake --build "$1" --target help 2>/dev/null) || return 1
    grep -qE -- "^(\.\.\. )?$2(:.*)?$" <<<"$targets"
}

# Replaces the shell with the command (the arguments after the first) run
# with the shared library $1 preloaded: by its name, its folder first on the
# library path, since LD_PRELOAD splits its value at spaces and the tree may
# sit in a folder whose name has one.
exec_preloaded() {
    local name folder
    name=$(basename "$1")
    folder=$(dirname "$1")
    shift
    LD_PRELOAD=$name LD_LIBRARY_PATH="$folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" exec "$@"
}

# True when clang++ links a fuzz target, that is, its fuzzing runtime (libFuzzer) is there.
fuzzer_links() {
    local dir status=0
    dir=$(mktemp -d) || return 1
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        >"$dir/target.cpp"
    clang++ -fsanitize=fuzzer "$dir/target.cpp" -o "$dir/target" >/dev/null 2>&1 || status=1
    rm -rf "$dir"
    return "$status"
}

# clang's fuzzing runtime, an optional extra: its package is named after the
# release (libclang-rt-dev, or libclang-rt-14-dev for clang 14), so each name
# is tried in turn. Needs clang++; fails, quietly, when none gives a runtime
# that links, for the caller to skip what needs it.
ensure_fuzzer() {
    fuzzer_links && return 0
    local major candidate
    major=$(clang++ -dumpversion 2>/dev/null | cut -d. -f1) || major=
    for candidate in libclang-rt-dev ${major:+libclang-rt-$major-dev}; do
        ensure_packages "$candidate" >/dev/null 2>&1 && fuzzer_links && return 0
    done
    return 1
}

# What building and running the program needs; scripts/run asks for nothing more.
RUN_PACKAGES=(g++ make cmake freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libstb-dev
    libjpeg-dev libpng-dev libwebp-dev libgif-dev libheif-dev liblcms2-dev)
BUILD_PACKAGES=("${RUN_PACKAGES[@]}" libfreetype-dev fonts-dejavu-core)
