#!/usr/bin/env bash
# Writes the fuzzer's seed corpus, launcher/fuzz_corpus/, from quillmark-pack
# outputs: a small stand-in launcher with a few module sets.
#   launcher/make_fuzz_corpus.sh BUILD_DIR
set -euo pipefail
pack=$1/bin/quillmark-pack
corpus=$(cd "$(dirname "$0")" && pwd)/fuzz_corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 1000 /dev/zero | tr '\0' '\177' >"$work/launcher"
printf 'kernel module' >"$work/krnln.fnr"
printf 'capital kernel' >"$work/KRNLN.FNE"
printf 'thread library thread library thread library' >"$work/EThread.qml"
: >"$work/iext.qml"

rm -rf "$corpus"
mkdir -p "$corpus"
"$pack" --output "$corpus/packed-kernel-and-library" "$work/launcher" "$work/krnln.fnr" "$work/EThread.qml"
"$pack" --output "$corpus/packed-named-directory" --directory-name Quillmark "$work/launcher" "$work/krnln.fnr"
"$pack" --output "$corpus/packed-directory-ff" --directory-id ff "$work/launcher" "$work/krnln.fnr" "$work/KRNLN.FNE"
"$pack" --output "$corpus/packed-empty-module" "$work/launcher" "$work/iext.qml" "$work/EThread.qml"
ls -l "$corpus"
