#!/usr/bin/env bash
# run.sh without page files opens a copy of the sample page in the build folder, made when
# missing and kept after that, so that a save (its backup included) leaves the clone as git has
# it; page files given as arguments are opened as given. Runs run.sh in a small clone of its
# own, with stand-ins for the package query, CMake and the editor: the editor's stand-in notes
# its arguments and saves the page it was given, with a backup beside it.
set -uo pipefail
source_dir=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
clone=$folder/clone
mkdir -p "$clone/scripts" "$clone/resources/samples" "$clone/build/bin" "$folder/tools" "$folder/caller"
cp "$source_dir/run.sh" "$source_dir/.gitignore" "$clone/"
cp "$source_dir/scripts/setup.sh" "$clone/scripts/"
cp "$source_dir/resources/samples/customer_orders.wqf" "$clone/resources/samples/"
printf '#!/bin/sh\necho "install ok installed"\n' >"$folder/tools/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$folder/tools/cmake"
cat >"$clone/build/bin/pellorin" <<'EDITOR'
#!/bin/sh
printf '%s\n' "$@" >"$EDITOR_ARGUMENTS"
cp "$1" "$1.bak"
echo "<!-- saved -->" >>"$1"
EDITOR
chmod +x "$folder/tools/"* "$clone/build/bin/pellorin"
git -C "$clone" init -q
git -C "$clone" add -A
git -C "$clone" -c user.name=test -c user.email=test@localhost commit -qm clone
failed=0
fail() {
  echo "$*"
  failed=1
}

# run <arguments...>: run.sh from the caller's folder, with a display named and the stand-ins.
run() {
  (cd "$folder/caller" && DISPLAY=:99 PATH="$folder/tools:$PATH" EDITOR_ARGUMENTS="$folder/arguments" \
    "$clone/run.sh" "$@" >"$folder/out" 2>&1) || fail "run.sh $*: failed: $(cat "$folder/out")"
}

run
copy=$clone/build/sample/customer_orders.wqf
[ "$(cat "$folder/arguments")" = "$copy" ] || fail "run.sh opened $(cat "$folder/arguments"), not $copy"
cmp -s "$copy.bak" "$source_dir/resources/samples/customer_orders.wqf" ||
  fail "the copy did not hold the sample page"
[ -z "$(git -C "$clone" status --porcelain --ignored=no)" ] ||
  fail "a save changed the clone: $(git -C "$clone" status --porcelain)"

# The second start finds the saved copy and keeps it.
run
grep -qs "saved -->" "$copy.bak" || fail "the second run.sh replaced the saved copy"
[ "$(grep -cs "saved -->" "$copy")" = 2 ] || fail "the second run.sh did not open the saved copy"

# Page files given are opened as given, named from the caller's folder.
rm -rf "$clone/build/sample"
touch "$folder/caller/mine.wqf"
run mine.wqf
[ "$(cat "$folder/arguments")" = "$folder/caller/mine.wqf" ] ||
  fail "run.sh mine.wqf opened $(cat "$folder/arguments")"
[ ! -e "$clone/build/sample" ] || fail "run.sh mine.wqf made a copy of the sample page"
exit $failed
