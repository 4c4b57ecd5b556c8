# Installs the Debian packages that are missing: those that building and running the editor
# need, and with PELLORIN_SETUP=test also those that only the tests need.
# Running: libqt6sql6-sqlite and libpq-dev (found through pkg-config) are the SQL prober's ways
# to its databases; sqlite3 builds the sample test database; python3 runs the shipped check
# program; cmark makes the help page from the README, and xdg-utils has the launcher that
# opens it in the default browser.
# Testing: Xvfb, xauth and xdotool for the tests on a real display; postgresql for the server
# the prober's PostgreSQL test starts for itself; clang with its run-time libraries builds the
# fuzz targets; clang-format holds the code to the project's layout; clang-tidy-22 reads the
# names that the names check holds to the names rule, installed without what it only recommends
# (the LLVM development files, some 400 MB); acl gives and reads the access list that a saved
# page must keep.
packages=(cmake g++ make pkg-config qt6-base-dev libqscintilla2-qt6-dev fonts-liberation
  libqt6sql6-sqlite libpq-dev sqlite3 python3 cmark xdg-utils)
bare=()
if [ "${PELLORIN_SETUP:-run}" = test ]; then
  packages+=(xvfb xauth xdotool postgresql clang libclang-rt-14-dev clang-format acl)
  bare=(clang-tidy-22)
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
missingBare=()
for p in "${bare[@]}"; do
  installed "$p" || missingBare+=("$p")
done
if [ $((${#missing[@]} + ${#missingBare[@]})) -gt 0 ]; then
  echo "== installing ${missing[*]} ${missingBare[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y -qq "${missing[@]}"
  [ ${#missingBare[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${missingBare[@]}"
fi
