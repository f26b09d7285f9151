#!/bin/sh
# Installs the built game into a temporary prefix and plays the installed copy headless: it must
# find its content beside its executable (or where SUPERMARKET_CONTENT_DIR says), refuse a
# content folder that holds none, and keep a log file with the previous run's beside it.
# usage: InstallAndRun.sh CMAKE BUILD_DIR PREFIX
set -u
cmake=$1
build=$2
prefix=$3
fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
for file in bin/supermarket share/supermarket/content/catalogue.json share/supermarket/content/store.json \
            share/supermarket/content/sheet/spreadsheets/d/local/export share/applications/supermarket.desktop \
            share/icons/hicolor/scalable/apps/supermarket.svg; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done
grep -q "^Exec=supermarket$" "$prefix/share/applications/supermarket.desktop" || fail "the desktop entry runs something else"

game="$prefix/bin/supermarket"
data="$prefix/data"
unset SUPERMARKET_CONTENT_DIR
"$game" --headless --data-dir "$data" --seconds 3 > "$prefix/run1.txt" 2>&1 || { cat "$prefix/run1.txt"; fail "the installed game"; }
content=$(cd "$prefix/share/supermarket/content" && pwd -P)
grep -q "\[info\] Content from $content$" "$data/supermarket.log" || { cat "$data/supermarket.log"; fail "the installed content was not used"; }
"$game" --data-dir "$data" --dump-save | grep -q "^LastDataDownloadedVersion" || fail "the installed sheet was not read"

# Another content folder through the variable; the first run's log is kept as the previous one.
cp -r "$prefix/share/supermarket/content" "$prefix/other-content"
SUPERMARKET_CONTENT_DIR="$prefix/other-content" "$game" --headless --data-dir "$data" --seconds 1 > "$prefix/run2.txt" 2>&1 \
    || { cat "$prefix/run2.txt"; fail "the game with SUPERMARKET_CONTENT_DIR"; }
other=$(cd "$prefix/other-content" && pwd -P)
grep -q "Content from $other$" "$data/supermarket.log" || fail "SUPERMARKET_CONTENT_DIR was not used"
grep -q "Content from $content$" "$data/supermarket.previous.log" || fail "the previous run's log was not kept"

# A folder without content is refused with a sentence, before anything is played.
SUPERMARKET_CONTENT_DIR="$prefix/bin" "$game" --headless --data-dir "$data" --seconds 1 > "$prefix/run3.txt" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "a folder without content gave exit $code, not 2"
grep -q "SUPERMARKET_CONTENT_DIR names .* which holds no game content" "$prefix/run3.txt" || { cat "$prefix/run3.txt"; fail "no clear message"; }
rm -rf "$prefix" # the installed copy is large; kept only when something failed
echo "installed and played"
