#!/usr/bin/env bash
# Prepares a program folder with the poetry collection.
#
#   tools/prepare-collection.sh PROGRAM_FOLDER [QMC]
#
# Fetches the chinese-poetry package once with npm into the cache folder
# (${XDG_CACHE_HOME:-$HOME/.cache}/quillmere), checks it against the pinned
# sha512 digest, unpacks it and, unless PROGRAM_FOLDER already holds a
# collection (QMSystem/0001/sys.lik in any letter case), builds one there with
# "qmc import-poetry". Then makes sure QMSystem/System and QMSystem/ExeBook
# exist. QMC is the qmc program: the second argument, else $QMC, else
# build/tools/qmc of this source tree.
# shellcheck disable=SC1111  # the Chinese quotation marks in messages are meant
set -euo pipefail

readonly package=chinese-poetry
readonly version=2.0.1
# The same value as kPinnedIntegrity in storage/poetrypackage.h (导入诗词数据集).
readonly integrity='sha512-KtYARvV7CWNtax0na9+Jn6PlhGgSoid7PWyDzXI4KsCEm2odZcqEQyval5koaLygZnM/EQ3lfJ//25K8p3uHNg=='

die() {
    echo "prepare-collection: $*" >&2
    exit 1
}

if (($# < 1 || $# > 2)); then
    die "用法：$0 程序文件夹 [qmc 程序]"
fi
folder=$1
qmc=${2:-${QMC:-$(dirname "$0")/../build/tools/qmc}}
[[ -x $qmc ]] || die "找不到 qmc 程序“$qmc”（请先构建，或用第二个参数或 QMC 环境变量指定）"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere"
tarball="$cache/$package-$version.tgz"
unpacked="$cache/$package-$version"
mkdir -p -- "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# The sha512 of a file as npm writes it: "sha512-" and the base64 digest.
expected_hex=$(printf '%s' "${integrity#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
matches_integrity() {
    [[ $(sha512sum -- "$1" | cut -d' ' -f1) == "$expected_hex" ]]
}

if [[ ! -f $tarball ]]; then
    command -v npm >/dev/null || die "需要 npm（setup.sh 会安装 nodejs 和 npm）"
    echo "prepare-collection: 正在用 npm 下载 $package@$version …" >&2
    (cd -- "$work" && npm pack --silent "$package@$version" >/dev/null)
    [[ -f $work/$package-$version.tgz ]] || die "npm pack 没有得到 $package-$version.tgz"
    mv -- "$work/$package-$version.tgz" "$tarball"
fi
if ! matches_integrity "$tarball"; then
    rm -f -- "$tarball"
    die "“$tarball”的 sha512 与固定值不符，已删除；请重新运行"
fi

# Unpacked into a fresh folder first, so a half-unpacked copy is never used.
if [[ ! -d $unpacked/package/dist ]]; then
    rm -rf -- "$unpacked"
    mkdir -- "$work/unpacked"
    tar -xzf "$tarball" -C "$work/unpacked"
    [[ -d $work/unpacked/package/dist ]] || die "“$tarball”中没有 package/dist"
    mv -- "$work/unpacked" "$unpacked"
fi

mkdir -p -- "$folder"

# The entry of folder $1 named $2 whatever its letter case, else $1/$2.
entry_of() {
    local found
    found=$(find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null || true)
    printf '%s\n' "${found:-$1/$2}"
}

system_folder=$(entry_of "$folder" QMSystem)
catalog=$(entry_of "$(entry_of "$system_folder" 0001)" sys.lik)
if [[ -f $catalog ]]; then
    echo "prepare-collection: “$folder”中已有诗文集，不再导入" >&2
else
    "$qmc" import-poetry "$unpacked/package" "$folder"
fi

system_folder=$(entry_of "$folder" QMSystem)
mkdir -p -- "$(entry_of "$system_folder" System)" "$(entry_of "$system_folder" ExeBook)"
