#!/usr/bin/env bash
# Figures on the framework for a build of the program: the framework's lines
# (non-blank, non-comment, framework/), the framework sources whose objects
# the program's link pulls in (from a link map made by relinking the program
# with -Wl,-Map) with their lines and their code size (`size`), the program's
# own size, and the instructions of its start up to the keypad mapped
# (callgrind, dumped when the window shows, in a private desktop), beside the
# plain-Qt yardstick's when the build has one. Asserts nothing.
#
# Usage: bench/framework_figures.sh [BUILD_DIR]   (default build/release; run
# from the tree the build was made from, e.g. an older commit's worktree)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[[ -f $build/build.ninja ]] || { echo "framework_figures.sh: no build in $build" >&2; exit 2; }
cmake --build "$build" --target voxaline xwait >/dev/null
cmake --build "$build" --target yardstick >/dev/null 2>&1 || true

work=$(mktemp -d "${TMPDIR:-/tmp}/voxaline-figures.XXXXXX")
cleanup() {
    [[ -d $work/desktop ]] && scripts/desktop/session.sh stop "$work/desktop"
    rm -rf "$work"
}
trap cleanup EXIT

# Lines that are neither blank nor only a comment (// lines and /* */ blocks).
code_lines() {
    awk '{ line = $0
           if (inblock) { if (sub(/.*\*\//, "", line)) inblock = 0; else next }
           while (match(line, /\/\*/)) {
               rest = substr(line, RSTART + 2)
               if (match(rest, /\*\//)) line = substr(line, 1, RSTART - 1) " " substr(rest, RSTART + 2)
               else { line = substr(line, 1, RSTART - 1); inblock = 1 }
           }
           sub(/\/\/.*/, "", line)
           if (line ~ /[^ \t]/) n++ }
         END { print n + 0 }' "$@"
}
mapfile -t sources < <(find framework -name '*.cpp' -o -name '*.h' | sort)
printf 'framework/: %d files, %d lines of code\n' "${#sources[@]}" "$(code_lines "${sources[@]}")"

# The link again, with a map: which archive members it pulled in.
link=$(cd "$build" && ninja -t commands app/voxaline | tail -n 1)
link=${link#: && }
link=${link%&& :}
link=${link/ -o app\/voxaline / -o $work/voxaline.relinked -Wl,-Map=$work/voxaline.map }
(cd "$build" && eval "$link")
# "path/libX.a(Name.cpp.o)" lines name each member taken, and why.
grep -o '[^ ()]*\.a([^)]*\.o)' "$work/voxaline.map" | sort -u >"$work/members"
linked_sources=()
text_total=0
while IFS= read -r member; do
    archive=${member%%(*}
    object=${member#*(}
    object=${object%)}
    [[ $archive == *voxaline_* ]] || continue
    name=${object%.o}
    [[ $name == *.cpp ]] || continue
    # The object's source: the archive's target folder names its source folder.
    folder=$(dirname "${archive#"$build"/}")
    folder=${folder#./}
    if [[ -f $folder/$name ]]; then
        linked_sources+=("$folder/$name")
        header=${name%.cpp}.h
        [[ -f $folder/$header ]] && linked_sources+=("$folder/$header")
    fi
    text=$(cd "$build" && ar p "${archive#"$build"/}" "$object" >"$work/obj.o" && size -d "$work/obj.o" | awk 'NR == 2 { print $1 }')
    text_total=$((text_total + text))
done <"$work/members"
framework_linked=()
for f in "${linked_sources[@]}"; do
    [[ $f == framework/* ]] && framework_linked+=("$f")
done
printf 'framework sources the program links: %d files (.cpp and their .h), %d lines of code\n' \
    "${#framework_linked[@]}" "$(code_lines "${framework_linked[@]}")"
printf 'all of the program'"'"'s own library objects it links: %d lines of code, %d bytes of code (size, text)\n' \
    "$(code_lines "${linked_sources[@]}")" "$text_total"
size -d "$build/app/voxaline" | awk 'NR == 2 { printf "the program: text %d, data %d, bss %d bytes\n", $1, $2, $3 }'

# Instructions to the keypad mapped, in a private desktop.
XWAIT=$build/scripts/desktop/xwait scripts/desktop/session.sh start "$work/desktop"
# shellcheck source=/dev/null
source "$work/desktop/env"
instructions() { # name program...
    local name=$1 pid
    shift
    XDG_RUNTIME_DIR=$(mktemp -d "$work/runtime.XXXXXX") valgrind --tool=callgrind \
        --callgrind-out-file="$work/$name.%p.out" "$@" >/dev/null 2>&1 &
    pid=$!
    if xdotool search --sync --onlyvisible --pid "$pid" --name '^Voxaline$' >/dev/null; then
        callgrind_control --dump=mapped "$pid" >/dev/null 2>&1
    fi
    kill -TERM "$pid"
    wait "$pid" || true
    # The dump made at the map is the first numbered one.
    awk '/^summary:|^totals:/ { print $2; exit }' "$work/$name.$pid.out.1" 2>/dev/null || echo -
}
printf 'instructions, exec to the keypad mapped (callgrind): voxaline %s' "$(instructions voxaline "$build/app/voxaline")"
if [[ -x $build/bench/yardstick ]]; then
    printf ', plain-Qt yardstick %s' "$(instructions yardstick "$build/bench/yardstick")"
fi
printf '\n'
