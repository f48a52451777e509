#!/usr/bin/env bash
# corpus_compare reports a file LibreOffice cannot turn into text and still
# compares the others. A stand-in "soffice" converts every document to the
# same text except one marked UNREADABLE, for which it writes nothing, as
# LibreOffice does with a file it cannot read.
# usage: corpus_compare_goes_on.sh <corpus_compare>
set -euo pipefail
compare="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/corpus"
cat >"$work/bin/soffice" <<'FAKE'
#!/usr/bin/env bash
outdir="" filter="" files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --outdir) outdir="$2"; shift 2 ;;
    --convert-to) filter="$2"; shift 2 ;;
    -*) shift ;;
    *) files+=("$1"); shift ;;
  esac
done
extension="${filter%%:*}"
for f in "${files[@]}"; do
  grep -q UNREADABLE "$f" && { echo "Error: source file could not be loaded"; continue; }
  base="$(basename "$f")"
  echo "the same text" >"$outdir/${base%.*}.$extension"
done
exit 0
FAKE
chmod +x "$work/bin/soffice"
printf '{\\rtf1 First\\par}' >"$work/corpus/a.rtf"
printf '{\\rtf1 UNREADABLE\\par}' >"$work/corpus/b.rtf"
printf '{\\rtf1 Third\\par}' >"$work/corpus/c.rtf"

status=0
output="$(PATH="$work/bin:$PATH" "$compare" "$work/corpus")" || status=$?
echo "$output"
fail() { echo "FAILED: $1"; exit 1; }
[ "$status" -eq 0 ] || fail "exit code $status, not 0"
grep -q "^unread .*b\.rtf: LibreOffice cannot turn it into text" <<<"$output" || fail "b.rtf not reported as unread"
grep -q "^same .*a\.rtf$" <<<"$output" || fail "a.rtf not compared"
grep -q "^same .*c\.rtf$" <<<"$output" || fail "c.rtf not compared"
grep -q "2 of 3 files read the same, 0 differ as expected, 0 differ, 1 LibreOffice cannot read" <<<"$output" \
  || fail "wrong summary"
