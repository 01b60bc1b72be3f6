# 32-bit Wine. Some kernels refuse 32-bit Linux programs, so it always runs under user-mode QEMU,
# from packages unpacked into the cache.
# shellcheck shell=bash

# Raise the number when the set-up below changes.
wine_home=$cache/wine-1

# start_wine: from here to the end of the script, `$KEYVANE_WINE program.exe` runs a program.
start_wine() {
  need_packages wine64 libz-mingw-w64
  export KEYVANE_WINE=$wine_home/wine WINEARCH=win32 WINEDEBUG=-all
  export WINESERVER=/usr/lib/wine/wineserver64
  export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'
  cached "$wine_home" install_wine

  say "Starting Wine"
  # A prefix for this run alone, so that stopping its server ends nobody else's programs.
  wine_run=$(mktemp -d "$cache/run.XXXXXX")
  export WINEPREFIX=$wine_run/prefix
  trap 'stop_wineserver; rm -rf "$wine_run"' EXIT
  cp -al "$wine_home/prefix" "$WINEPREFIX"
  cp --remove-destination "$wine_home"/prefix/*.reg "$WINEPREFIX"
  quietly boot_wine
}

# The server and Wine's services keep the output streams they start with, and are talkative.
boot_wine() {
  # Should the script be killed outright, the server gives up after ten idle minutes.
  "$WINESERVER" --persistent=600
  "$KEYVANE_WINE" wineboot
}

stop_wineserver() {
  "$WINESERVER" --kill || true
  "$WINESERVER" --wait
}

install_wine() {
  say "Setting up 32-bit Wine in $cache (once, about a minute)"
  local root=$wine_home/root
  mkdir "$root" "$wine_home/qemu"
  quietly unpack_packages "$root" bookworm i386 \
    wine32 libwine libc6 libgcc-s1 zlib1g libunwind8 liblzma5
  # Bookworm's QEMU mishandles MAP_FIXED_NOREPLACE, and Wine takes most of a minute to start.
  quietly unpack_packages "$wine_home/qemu" trixie amd64 qemu-user
  mv "$wine_home/qemu/usr/bin/qemu-i386" "$wine_home"
  rm -rf "$wine_home/qemu"

  # Wine starts each of its processes through the preloader, which is where QEMU comes in.
  cat >"$root/usr/lib/wine/wine-preloader" <<SCRIPT
#!/bin/sh
exec "$wine_home/qemu-i386" -L "$root" -E WINELOADERNOEXEC=1 \\
  -E LD_LIBRARY_PATH="$root/lib/i386-linux-gnu:$root/usr/lib/i386-linux-gnu" "\$@"
SCRIPT
  cat >"$KEYVANE_WINE" <<SCRIPT
#!/bin/sh
exec "$root/usr/lib/wine/wine-preloader" "$root/usr/lib/wine/wine" "\$@"
SCRIPT
  chmod +x "$root/usr/lib/wine/wine-preloader" "$KEYVANE_WINE"
  quietly create_wine_prefix
}

create_wine_prefix() {
  export WINEPREFIX=$wine_home/prefix
  trap stop_wineserver EXIT
  # Debian's user32, and with it wineboot and the winmm that NSPR imports, needs zlib.
  install -D -t "$WINEPREFIX/drive_c/windows/system32" /usr/i686-w64-mingw32/lib/zlib1.dll
  "$KEYVANE_WINE" wineboot --init
}
