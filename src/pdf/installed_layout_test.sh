#!/usr/bin/env bash
# Installs the build folder given as $1 into a temporary prefix and checks that
# the installed executable finds its PDF module and exports a PDF, and that
# without the module it reports it and writes nothing.
set -euo pipefail
build_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
tool="$work/prefix/bin/quillorycl"
[ -x "$tool" ] || fail "no installed executable at $tool"

# A home of its own, so that nothing of the user's is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME"
printf 'first task\t%%0\nsecond task\t%%50\nthird task\t%%100' >"$work/list.txt"

# The run starts from another folder, so that the module is found from the
# executable's location, not from the working folder.
cd "$work/home"
"$tool" path "$work/list.txt" p a "$work/out.pdf" >"$work/stdout.txt" ||
  fail "the export exited with status $?"
[ -s "$work/out.pdf" ] || fail "no PDF written; output: $(cat "$work/stdout.txt")"
info="$(pdfinfo "$work/out.pdf")" || fail "pdfinfo cannot read the PDF"
grep -Eq '^Pages: +1$' <<<"$info" || fail "expected one page: $info"
text="$(pdftotext "$work/out.pdf" -)"
for task in "first task" "second task" "third task"; do
  grep -q "$task" <<<"$text" || fail "\"$task\" missing from the PDF: $text"
done

# Without the module the export writes nothing, says so and still exits 0.
find "$work/prefix" -name quillorycl_pdf.so -delete
"$tool" path "$work/list.txt" p "$work/without-module.pdf" >"$work/stdout.txt" ||
  fail "the export without module exited with status $?"
[ ! -e "$work/without-module.pdf" ] || fail "a PDF was written without the module"
[ -s "$work/stdout.txt" ] || fail "nothing was reported when the module is missing"
echo "installed layout: the module was found and the export without it wrote nothing"
