#!/usr/bin/env bash
# Checks what the project writes for others to read, and the installed
# program, with real tools:
#
#   packaging_test.sh validate SOURCE_DIR   desktop entry and AppStream metainfo
#   packaging_test.sh install BUILD_DIR     install with DESTDIR, start the
#                                           installed workbench with an empty
#                                           home, export an e-book with the
#                                           installed reader stub
#   packaging_test.sh deb BUILD_DIR         cpack -G DEB, then lintian
#
# A missing validator skips the check (exit 77), except in CI (CI set), where
# it fails: setup.sh installs them all.
set -euo pipefail

readonly skip=77
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
need() {
    if ! command -v "$1" >/dev/null; then
        [[ -n ${CI:-} ]] && fail "$1 is not installed (setup.sh installs it)"
        echo "SKIP: $1 is not installed" >&2
        exit $skip
    fi
}

work=$(mktemp -d)
cleanup() {
    if [[ -n ${program:-} ]]; then
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT

validate() {
    local source=$1
    need desktop-file-validate
    need appstreamcli
    desktop-file-validate "$source/packaging/org.quillmere.Quillmere5.desktop"
    appstreamcli validate --no-net "$source/packaging/org.quillmere.Quillmere5.metainfo.xml"
}

install_and_run() {
    local build=$1
    local root=$work/root prefix=/usr
    DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null
    local bin=$root$prefix/bin data=$root$prefix/share/quillmere lib=$root$prefix/lib/quillmere
    local stub=$lib/QmSystem/sYstem/LumarchBook.dll
    for f in "$bin/Quillmere5" "$bin/LumarchBook" "$bin/qmc" "$data/Readme.txt" \
        "$stub" "$data/QmSystem/ExeBook/青花/1.jpg" \
        "$root$prefix/share/applications/org.quillmere.Quillmere5.desktop" \
        "$root$prefix/share/man/man1/qmc.1.gz"; do
        [[ -f $f ]] || fail "not installed: ${f#"$root"}"
    done

    # The installed workbench, as a new user starts it: no QUILLMERE_HOME, an
    # empty home. It makes its collection in the XDG data folder.
    local home=$work/home collection=$work/home/.local/share/quillmere
    mkdir -p "$home" "$work/runtime"
    chmod 700 "$work/runtime"
    env -u QUILLMERE_HOME -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen "$bin/Quillmere5" >"$work/workbench.log" 2>&1 &
    program=$!
    for _ in $(seq 1 100); do
        [[ -d $collection ]] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.2
    done
    [[ -d $collection ]] || fail "no collection folder in $collection: $(cat "$work/workbench.log")"
    sleep 1
    kill -0 "$program" 2>/dev/null || fail "the installed workbench ended: $(cat "$work/workbench.log")"
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=

    # An e-book made with the installed qmc takes the installed reader stub,
    # and reads its book when run.
    local source_dir
    source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
    env -u QUILLMERE_HOME HOME="$home" "$bin/qmc" ebook "$source_dir/tests/data/tangshi.qmc" \
        "$work/唐诗.exe" --title 唐诗
    # The e-book is the stub but for the offset field (bytes 80 to 117), then
    # the book.
    local size
    size=$(stat -c %s "$stub")
    cmp -n 80 "$stub" "$work/唐诗.exe" >/dev/null &&
        cmp -i 118 -n $((size - 118)) "$stub" "$work/唐诗.exe" >/dev/null ||
        fail "the e-book does not start with the installed reader stub"
    chmod +x "$work/唐诗.exe"
    local shown
    shown=$(XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen "$work/唐诗.exe" --check)
    grep -q "^book: 唐诗" <<<"$shown" || fail "the e-book does not read its book: $shown"
}

deb() {
    local build=$1
    need cpack
    need lintian
    need dpkg-shlibdeps
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
    local package
    package=$(find "$work/out" -maxdepth 1 -name 'quillmere_*.deb' -print -quit)
    [[ -n $package ]] || fail "cpack wrote no quillmere_*.deb"
    dpkg-deb --field "$package" Depends | grep -q 'libqt6widgets6' ||
        fail "the package does not depend on Qt: $(dpkg-deb --field "$package" Depends)"
    # Errors fail the check; warnings are printed for whoever reads the log.
    local report
    report=$(lintian --no-tag-display-limit "$package" 2>&1 || true)
    echo "$report"
    if grep -q '^E:' <<<"$report"; then
        fail "lintian reports errors"
    fi
}

case ${1:-} in
validate) validate "$2" ;;
install) install_and_run "$2" ;;
deb) deb "$2" ;;
*) fail "usage: $0 validate SOURCE_DIR | install BUILD_DIR | deb BUILD_DIR" ;;
esac
