#!/usr/bin/env bash
# Makes the archives of the archiver library's tests with 7zz: an ordinary one, one
# with names that try to leave the output folder, a truncated one, one with a bad
# CRC, and one that is no archive at all. The unpacked sources stay beside them.
# Usage: make-fixtures.sh <folder>
set -euo pipefail
out=$(realpath -m "$1")
rm -rf "$out"
mkdir -p "$out/source/dir/sub" "$out/source/dir/emptydir" "$out/hostile/inner" "$out/crc"
export LC_ALL=C.UTF-8
stamp='2024-05-17 10:20:30 UTC'

# The ordinary archive: text, a few MB of mixed data (many progress steps), an empty
# file, an empty folder, a Chinese name and a read-only file.
printf 'alpha\r\n' > "$out/source/a.txt"
/usr/bin/python3 - "$out/source/dir/sub/b.bin" <<'PY'
import random, sys
rng = random.Random(7)
table = bytes(range(0, 256, 8)) * 8
data = b"".join(rng.randbytes(4096).translate(table) for _ in range(768))
open(sys.argv[1], "wb").write(data)
PY
: > "$out/source/empty.txt"
printf 'toolbox\r\n' > "$out/source/工具箱.txt"
printf 'locked\r\n' > "$out/source/readonly.txt"
chmod a-w "$out/source/readonly.txt"
find "$out/source" -exec touch -h -d "$stamp" {} +
(cd "$out/source" && 7zz a -t7z -mx=3 -mmt=on "$out/basic.7z" a.txt dir empty.txt 工具箱.txt readonly.txt >/dev/null)
chmod u+w "$out/source/readonly.txt"

# Names that climb out, start at the root, name a drive, a stream or a device, or end
# in a dot, beside a good one.
printf 'good\r\n' > "$out/hostile/inner/good.txt"
printf 'evil\r\n' > "$out/hostile/evil.txt"
printf 'evil\r\n' > "$out/hostile/inner/..\\evil-backslash.txt"
printf 'evil\r\n' > "$out/hostile/inner/C:evil-drive.txt"
printf 'evil\r\n' > "$out/hostile/inner/good.txt:stream"
printf 'evil\r\n' > "$out/hostile/inner/NUL.txt"
printf 'evil\r\n' > "$out/hostile/inner/trailing."
(cd "$out/hostile/inner" && 7zz a -t7z -spf "$out/hostile.7z" good.txt ../evil.txt \
   '..\evil-backslash.txt' 'C:evil-drive.txt' 'good.txt:stream' "$out/hostile/evil.txt" \
   NUL.txt trailing. >/dev/null)

# One entry whose name has 40,000 characters: the error line that names it is longer
# than a caller's 32 KB log.
(cd "$out/source" && 7zz a -t7z "$out/long-name.7z" a.txt >/dev/null)
7zz rn "$out/long-name.7z" a.txt "$(printf 'n%.0s' $(seq 40000))" >/dev/null

# A folder whose first file is large (many progress notifications while it is written)
# and whose second comes after it.
mkdir -p "$out/tree/dir"
cp "$out/source/dir/sub/b.bin" "$out/tree/dir/a-big.dat"
printf 'later\r\n' > "$out/tree/dir/z-later.dat"
(cd "$out/tree" && 7zz a -t7z -mx=1 "$out/tree.7z" dir >/dev/null)

# A folder with a link in it, as another user could prepare one: "dir" is a link to a
# folder beside it. Under Wine a Unix symbolic link to a folder is what shows as a
# reparse point (one to a file shows as a plain file).
mkdir -p "$out/links/inside" "$out/links/outside"
ln -s ../outside "$out/links/inside/dir"

# Stored, unsolid entries: flipping a byte of one entry's data breaks its CRC only.
printf 'good data\r\n' > "$out/crc/good.txt"
printf 'BAD-DATA-MARKER\r\n' > "$out/crc/bad.txt"
(cd "$out/crc" && 7zz a -t7z -mx=0 -ms=off "$out/crc.7z" good.txt bad.txt >/dev/null)
/usr/bin/python3 - "$out/crc.7z" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(b"BAD-DATA-MARKER")
assert at > 0
data[at] ^= 0x20
open(path, "wb").write(bytes(data))
PY

# The ordinary archive cut in the middle of its packed data, and its headers gone.
size=$(stat -c %s "$out/basic.7z")
head -c $((size / 2)) "$out/basic.7z" > "$out/truncated.7z"
# Whole headers but packed data damaged halfway through: decoding fails late.
/usr/bin/python3 - "$out/basic.7z" "$out/damaged.7z" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for i in range(len(data) // 2, len(data) // 2 + 64):
    data[i] ^= 0x5A
open(sys.argv[2], "wb").write(bytes(data))
PY
head -c 4096 /dev/zero | tr '\0' 'x' > "$out/garbage.7z"
