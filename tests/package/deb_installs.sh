#!/usr/bin/env bash
# Builds the .deb from this build tree, unpacks it into a scratch root as
# dpkg would, and checks what a user gets: every installed file, the
# package's fields, a valid desktop entry and MIME type, and the installed
# quorvane-calc running an installed example.
set -euo pipefail
build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package: $(field Package)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
field Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(field Depends)"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: $(field Depends)"
[ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long text"

root=$scratch/root
dpkg -x "$deb" "$root"
for f in \
    usr/bin/quorvane \
    usr/bin/quorvane-calc \
    usr/share/applications/quorvane.desktop \
    usr/share/icons/hicolor/scalable/apps/quorvane.svg \
    usr/share/mime/packages/quorvane.xml \
    usr/share/man/man1/quorvane.1.gz \
    usr/share/man/man1/quorvane-calc.1.gz \
    usr/share/quorvane/examples/button_ring.pat; do
    [ -s "$root/$f" ] || fail "missing $f"
done
[ -x "$root/usr/bin/quorvane-calc" ] || fail "quorvane-calc not executable"
# The licences in Debian's machine-readable form: the project's own, and
# those of every library the programs use.
copyright=$root/usr/share/doc/quorvane/copyright
[ -s "$copyright" ] || fail "missing usr/share/doc/quorvane/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not in the machine-readable format"
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'License: Apache-2.0' \
    || fail "copyright does not license the program under Apache-2.0"
for library in 'Qt 6' hypre 'Open MPI' libpng Highway CLI11 nlohmann-json; do
    grep -q "$library" "$copyright" || fail "copyright does not name $library"
done
for license in Apache-2.0 LGPL-3 BSD-3-clause Expat; do
    grep -qx "License: $license" "$copyright" || fail "copyright lacks the $license text"
done
[ -x "$root/usr/share/quorvane/slurm-scan" ] || fail "the Slurm recipe is not installed"

desktop-file-validate "$root/usr/share/applications/quorvane.desktop" || fail "desktop entry"
xmllint --noout "$root/usr/share/mime/packages/quorvane.xml" \
    "$root/usr/share/icons/hicolor/scalable/apps/quorvane.svg" || fail "XML"
for page in quorvane quorvane-calc; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "man $page"
done

out=$("$root/usr/bin/quorvane-calc" "$root/usr/share/quorvane/examples/button_ring.pat")
grep -q "rate of change  56.08%" <<<"$out" || fail "installed quorvane-calc printed: $out"
# A small layout like the one above is traced on the calling thread; the
# slider is large enough for worker threads, which on x86-64 run the kernel
# built into the program and elsewhere the installed vector kernel's module.
# Neither run loads the field solve's libraries, Qt or libpng, which only
# --capacitance and pictures need.
loaded=$(LD_DEBUG=files "$root/usr/bin/quorvane-calc" \
    "$root/usr/share/quorvane/examples/slider.pat" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u)
[ -n "$(cd "$root" && find usr/lib -name libquorvane_simd_kernel.so)" ] \
    || fail "the vector kernel's module is not installed"
if [ "$(uname -m)" = x86_64 ]; then
    ! grep -q libquorvane_simd_kernel <<<"$loaded" || fail "x86-64 loaded the vector module: $loaded"
else
    grep -q "file=$root/usr/lib.*/quorvane/libquorvane_simd_kernel.so" <<<"$loaded" \
        || fail "vector kernel module not loaded from the package: $loaded"
fi
! grep -qE 'libHYPRE|libmpi|libQt6|libpng' <<<"$loaded" || fail "a run without a solve loaded: $loaded"
[ -n "$(cd "$root" && find usr/lib -name libquorvane_hypre_solve.so)" ] \
    || fail "the field solve's module is not installed"
# A map is drawn by the installed picture module, found beside the program.
module=$(cd "$root" && find usr/lib -name libquorvane-render.so)
[ -n "$module" ] || fail "the picture module is not installed"
loaded=$(cd "$scratch" && LD_DEBUG=files "$root/usr/bin/quorvane-calc" scan --rect 36,30,40,34 \
    --step 4 --png map.png "$root/usr/share/quorvane/examples/button_ring.pat" 2>&1 >/dev/null \
    | grep -o "file=[^ ]*libquorvane-render.so" | head -1)
[ "$loaded" = "file=$root/$module" ] || fail "picture module loaded from '$loaded'"
file "$scratch/map.png" | grep -q "PNG image data" || fail "no map written"
# An SVG drawing is read by the installed SVG import module.
module=$(cd "$root" && find usr/lib -name libquorvane-interop-svg.so)
[ -n "$module" ] || fail "the SVG import module is not installed"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">%s</svg>\n' \
    '<rect id="BTN" width="4" height="4"/>' >"$scratch/button.svg"
loaded=$(LD_DEBUG=files "$root/usr/bin/quorvane-calc" import "$scratch/button.svg" \
    --out "$scratch/button.toml" 2>&1 >/dev/null \
    | grep -o "file=[^ ]*libquorvane-interop-svg.so" | head -1)
[ "$loaded" = "file=$root/$module" ] || fail "SVG import module loaded from '$loaded'"
grep -q 'name = "BTN"' "$scratch/button.toml" || fail "no sensor imported from the drawing"
# The drawing area's picture is written by the installed PNG module.
module=$(cd "$root" && find usr/lib -name libquorvane_png_writer.so)
[ -n "$module" ] || fail "the PNG module is not installed"
loaded=$(LD_DEBUG=files "$root/usr/bin/quorvane-calc" --png "$scratch/layout.png" \
    "$root/usr/share/quorvane/examples/button_ring.pat" 2>&1 >/dev/null \
    | grep -o "file=[^ ]*libquorvane_png_writer.so" | head -1)
[ "$loaded" = "file=$root/$module" ] || fail "PNG module loaded from '$loaded'"
file "$scratch/layout.png" | grep -q "PNG image data" || fail "no drawing area written"
version=$("$root/usr/bin/quorvane-calc" --version)
[ "$version" = "quorvane-calc $(field Version)" ] || fail "version $version vs $(field Version)"
echo "PASS: $(basename "$deb")"
