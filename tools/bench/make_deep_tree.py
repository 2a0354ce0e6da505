#!/usr/bin/env python3
"""Writes a deep, uneven "History" tree of sparse files for the bench.

  make_deep_tree.py ROOT FILES

Where make_tree.py writes an even grid of folders with short names, this tree
is uneven in every way a real backup folder can be:

- folders: chains of narrow sub-folders up to 40 levels deep, about 20 files
  a folder on average but most folders hold a handful and a few hold tens of
  thousands; folder names from one letter to 40 bytes, ASCII, Chinese and
  mixed, some with spaces; now and then a ".cache" folder (which the program
  does not enter);
- names: from a few bytes to about 240 bytes (long ones mostly Chinese, three
  bytes a character in UTF-8), mixed letter case; "stem.~(N).ext" and
  "stem_~(N).ext", some with negative numbers, some "stem.~.ext", some
  without any version marker;
- versions: 1 to 400 a name (about a third have one, one in a hundred more
  than 60);
- about one name in 2,000 is not UTF-8 (GBK bytes or a stray 0xFF), as names
  copied from an old system are; the program leaves such files out and says
  so once;
- sizes: one in ten empty, most below 4 MiB, one in a hundred up to 64 MiB,
  one in 100,000 of 4 to 8 GiB; the sum stays well below 2^31 KiB.

ROOT/History holds FILES files. ROOT/Flat/History holds FILES / 5 files in one
folder: long names, many versions each. Every file is made by truncation, so
the files take no disk blocks. The generator is seeded: the same FILES gives
the same tree. A finished tree is marked by ROOT/.complete and never written
twice.
"""
import math
import os
import random
import sys

FILES_PER_FOLDER = 20
MAX_DEPTH = 40
CHINESE = "备份资料项目报告会议记录照片合同财务年度总结草稿设计方案客户数据文档测试版本图纸清单说明"
EXTENSIONS = (".dat", ".doc", ".xls", ".txt", ".jpg", ".pdf", ".tar.gz", "", ".DOCX", ".psd")
FOLDER_WORDS = ("2023-04-01", "Old Stuff", "work", "a", "x", "Projects", "照片", "资料 备份", "tmp", "V2")


def chinese(rng, count):
    return "".join(rng.choice(CHINESE) for _ in range(count))


def folder_name(rng, index):
    roll = rng.random()
    if roll < 0.002:
        return ".cache"
    if roll < 0.3:
        return f"{rng.choice(FOLDER_WORDS)}{index}"
    if roll < 0.5:
        return chinese(rng, rng.randint(1, 12)) + str(index)
    if roll < 0.7:
        return format(index, "x")
    return "".join(rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ _-") for _ in range(rng.randint(1, 30))) + str(index)


def stem_of(rng, index):
    """A stem unique in its folder (the index is part of it), of varied length."""
    roll = rng.random()
    if roll < 0.25:
        return "x" + format(index, "x")
    if roll < 0.55:
        return f"{rng.choice(('Plan', 'plan', 'IMG_', 'report', 'Notes', 'db'))}{index}"
    if roll < 0.85:
        return chinese(rng, rng.randint(2, 20)) + str(index)
    return chinese(rng, rng.randint(40, 70)) + str(index)


def odd_bytes(rng, stem):
    """A stem that is not UTF-8: GBK bytes of Chinese characters, or a stray 0xFF."""
    if rng.random() < 0.5:
        return chinese(rng, rng.randint(2, 8)).encode("gbk") + stem.encode()
    return stem.encode() + b"\xff"


def version_count(rng):
    roll = rng.random()
    if roll < 0.35:
        return 1
    if roll < 0.65:
        return rng.randint(2, 3)
    if roll < 0.90:
        return rng.randint(4, 12)
    if roll < 0.99:
        return rng.randint(13, 60)
    return rng.randint(61, 400)


def names_of(rng, stem_bytes, count):
    extension = rng.choice(EXTENSIONS).encode()
    roll = rng.random()
    if roll < 0.05 and count == 1:
        return [stem_bytes + extension]
    if roll < 0.07 and count == 1:
        return [stem_bytes + b".~" + extension]
    separator = b"_~(" if roll < 0.2 else b".~("
    numbers = rng.sample(range(-2, count * 3 + 10), count)
    return [stem_bytes + separator + str(number).encode() + b")" + extension for number in numbers]


def size_of(rng):
    roll = rng.random()
    if roll < 0.10:
        return 0
    if roll < 0.60:
        return int(math.exp(rng.uniform(0, math.log(64 * 1024))))
    if roll < 0.99:
        return int(math.exp(rng.uniform(math.log(64 * 1024), math.log(4 << 20))))
    if roll < 0.99999:
        return int(math.exp(rng.uniform(math.log(4 << 20), math.log(64 << 20))))
    return rng.randint(4 << 30, 8 << 30)


def write_sparse(path, size):
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    try:
        os.ftruncate(descriptor, size)
    finally:
        os.close(descriptor)


def fill_folder(rng, folder, count, long_names):
    """Writes count files into folder; returns how many it wrote."""
    written = 0
    stem = 0
    while written < count:
        text = chinese(rng, rng.randint(50, 70)) + str(stem) if long_names else stem_of(rng, stem)
        stem_bytes = odd_bytes(rng, text) if rng.random() < 0.0005 else text.encode()
        versions = min(version_count(rng) * (3 if long_names else 1), count - written)
        for name in names_of(rng, stem_bytes, versions):
            write_sparse(os.path.join(folder, name), size_of(rng))
            written += 1
        stem += 1
    return written


def folder_tree(rng, history, folders):
    """Paths (bytes) of folders under history, grown as chains of narrow sub-folders."""
    tree = [(history, 0)]
    index = 0
    while len(tree) < folders:
        # Mostly the newest folders, so that chains grow deep; now and then any.
        recent = len(tree) - 1 - int(len(tree) * rng.random() ** 3)
        parent, depth = tree[recent if rng.random() < 0.7 else rng.randrange(len(tree))]
        for _ in range(rng.randint(1, 8)):
            if depth >= MAX_DEPTH or len(tree) >= folders:
                break
            index += 1
            parent = os.path.join(parent, folder_name(rng, index).encode())
            depth += 1
            tree.append((parent, depth))
    return [path for path, _ in tree]


def make_history(rng, history, files):
    folders = folder_tree(rng, history, max(1, files // FILES_PER_FOLDER))
    # Heavy-tailed shares: most folders hold a few files, a few hold very many.
    shares = [rng.paretovariate(1.1) for _ in folders]
    scale = files / sum(shares)
    counts = [int(share * scale) for share in shares]
    counts[0] += files - sum(counts)
    written = 0
    for folder, count in zip(folders, counts):
        os.makedirs(folder, exist_ok=True)
        written += fill_folder(rng, folder, count, long_names=False)
    assert written == files


def main():
    root, files = sys.argv[1], int(sys.argv[2])
    if os.path.exists(os.path.join(root, ".complete")):
        return
    if os.path.exists(root):
        sys.exit(f"{root} exists but is incomplete; remove it first")
    rng = random.Random(files)
    make_history(rng, os.path.join(root, "History").encode(), files)
    flat = os.path.join(root, "Flat", "History").encode()
    os.makedirs(flat)
    fill_folder(rng, flat, files // 5, long_names=True)
    open(os.path.join(root, ".complete"), "w").close()


if __name__ == "__main__":
    main()
