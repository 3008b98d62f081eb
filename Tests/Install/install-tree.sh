#!/usr/bin/env bash
# install-tree.sh BUILD BUNDLE APPLICATIONS ICONS BIN
# Installs BUILD into a temporary DESTDIR and checks what was installed where the configured paths say; then
# starts the installed app offscreen and asks it for its status through the installed `quorvel` link.
set -u
build=$1 bundle_path=$2 applications_path=$3 icons_path=$4 bin_path=$5
root=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid"; wait "$app_pid"; fi
    rm -rf "$root"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DESTDIR=$root cmake --install "$build" >"$root/install.log" 2>&1; then
    cat "$root/install.log"; echo "FAIL: cmake --install"; exit 1
fi
rm "$root/install.log"
bundle=$root$bundle_path
contents=$bundle/Contents

# The bundle as built, with the units written for the installed helper and nothing enabled.
for program in MacOS/Quorvel MacOS/QuorvelHelper MacOS/quorvel-nettop Helpers/quorvel PlugIns/QuorvelWidgets \
    PlugIns/QuorvelIntents; do
    [ -f "$contents/$program" ] && [ -x "$contents/$program" ] || fail "$program is not an installed program"
done
for file in Resources/processes.json PlugIns/QuorvelWidgets.plist PlugIns/QuorvelIntents.plist; do
    [ -f "$contents/$file" ] || fail "$file is missing"
done
for unit in app.vennicot.helper.socket app.vennicot.helper.service app.vennicot.helper-recover.service; do
    [ -f "$contents/Library/systemd/$unit" ] || fail "unit $unit is missing"
done
for unit in app.vennicot.helper.service app.vennicot.helper-recover.service; do
    grep -qx "ExecStart=$bundle_path/Contents/MacOS/QuorvelHelper\( .*\)\?" "$contents/Library/systemd/$unit" ||
        fail "$unit does not start the installed helper: $(grep ExecStart "$contents/Library/systemd/$unit")"
done
[ -e "$root/etc" ] && fail "the install wrote below /etc: $(find "$root/etc")"

# The helper serves only programs that nobody but root can replace: no file or folder writable by group or
# others, everything owned by root when root installs.
writable=$(find "$root" -mindepth 1 ! -type l -perm /022)
[ -z "$writable" ] || fail "writable by group or others: $writable"
if [ "$(id -u)" = 0 ]; then
    foreign=$(find "$root" -mindepth 1 \( ! -user root -o ! -group root \))
    [ -z "$foreign" ] || fail "not owned by root: $foreign"
fi

# Menu entries that validate and start programs of the installed bundle.
for entry in app.vennicot.Quorvel app.vennicot.QuorvelWidgets; do
    file=$root$applications_path/$entry.desktop
    if [ ! -f "$file" ]; then fail "$entry.desktop is missing"; continue; fi
    report=$(desktop-file-validate "$file" 2>&1) || fail "$entry.desktop does not validate: $report"
    [ -z "$report" ] || fail "$entry.desktop: $report"
    exec=$(sed -n 's/^Exec=//p' "$file")
    case $exec in "$bundle_path"/Contents/*) ;; *) fail "$entry.desktop starts $exec, outside the bundle" ;; esac
    [ -x "$root$exec" ] || fail "$entry.desktop starts $exec, which is not installed"
    grep -qx 'Icon=app.vennicot.Quorvel' "$file" || fail "$entry.desktop does not name the app icon"
done

# The icon in the hicolor theme, a PNG of the size its folder names.
for size in 32 64 128 256; do
    icon=$root$icons_path/hicolor/${size}x${size}/apps/app.vennicot.Quorvel.png
    if [ ! -f "$icon" ]; then fail "no ${size}px icon"; continue; fi
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    [ "$width" = "$size" ] || fail "the ${size}px icon is $width pixels wide"
done

# `quorvel` on PATH resolves to the bundle's tool, also inside the DESTDIR.
link=$root$bin_path/quorvel
[ -L "$link" ] || fail "$bin_path/quorvel is not a link"
[ "$(readlink -f "$link")" = "$contents/Helpers/quorvel" ] ||
    fail "$bin_path/quorvel resolves to $(readlink -f "$link")"

# The installed app, started offscreen on a fresh account, samples and writes now.json; `quorvel status`
# through the link answers from it as the build folder's tool does.
home=$root/home
mkdir -m 700 "$home"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
"$contents/MacOS/Quorvel" 2>"$root/app.log" &
app_pid=$!
now=$XDG_DATA_HOME/Quorvel/now.json
for _ in $(seq 600); do
    [ -f "$now" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -f "$now" ]; then
    fail "the installed app wrote no now.json in 60 seconds"; cat "$root/app.log"
else
    # Both tools read the running app's verdict (the app rewrites it every pass, so the texts may differ).
    installed=$("$link" status --json 2>&1); installed_status=$?
    built=$("$build/Quorvel.app/Contents/Helpers/quorvel" status --json 2>&1)
    [ "$installed_status" = 0 ] || fail "quorvel status exited with $installed_status: $installed"
    grep -q '"watchedByApp": *true' <<<"$installed" || fail "the installed quorvel does not see the app: $installed"
    grep -q '"watchedByApp": *true' <<<"$built" || fail "the build's quorvel does not see the installed app: $built"
fi
grep -q "process guide could not be loaded" "$root/app.log" && fail "the installed app found no process guide"
kill -TERM "$app_pid"
wait "$app_pid"; app_status=$?
app_pid=
[ "$app_status" = 0 ] || { fail "the installed app ended with $app_status"; cat "$root/app.log"; }
[ -f "$now" ] && fail "now.json is left after the app ended"

# `make uninstall` takes back every file it put there.
rm -rf "$home" "$root/app.log"
DESTDIR=$root cmake -P "$build/cmake_uninstall.cmake" >/dev/null || fail "uninstalling failed"
left=$(find "$root" ! -type d)
[ -z "$left" ] || fail "left after uninstalling: $left"

if [ "$failures" != 0 ]; then exit 1; fi
echo "installed tree and app as expected"
