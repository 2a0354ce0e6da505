#!/usr/bin/env python3
"""Writes a backup-shaped "History" tree of sparse files for the bench.

  make_tree.py ROOT FILES

ROOT/History holds 20 folders of 200 sub-folders each; every sub-folder holds
FILES / 4000 files: names in 1 to 8 versions each ("name.~(N).ext"), about 50
names a folder at 1,000,000 files. ROOT/Flat/History holds FILES / 5 files in one folder.
Sizes are drawn from 1 KB to 4 MB and made by truncation, so the files take
no disk blocks. The generator is seeded: the same FILES gives the same tree.
A finished tree is marked by ROOT/.complete and never written twice.
"""
import os
import random
import sys

TOP_FOLDERS = 20
SUB_FOLDERS = 200
EXTENSIONS = (".dat", ".doc", ".xls", ".txt", ".jpg", ".pdf")


def write_sparse(path, size):
    with open(path, "wb") as file:
        file.truncate(size)


def versions_of(rng, stem, extension):
    count = rng.randint(1, 8)
    numbers = rng.sample(range(1, 40), count)
    return [f"{stem}.~({number}){extension}" for number in numbers]


def make_history(rng, history, files):
    per_folder = max(1, files // (TOP_FOLDERS * SUB_FOLDERS))
    written = 0
    for top in range(TOP_FOLDERS):
        for sub in range(SUB_FOLDERS):
            folder = os.path.join(history, f"set{top:02d}", f"day{sub:03d}")
            os.makedirs(folder)
            target = per_folder if (top, sub) != (TOP_FOLDERS - 1, SUB_FOLDERS - 1) else files - written
            names = []
            stem = 0
            while len(names) < target:
                names += versions_of(rng, f"file{stem:03d}", EXTENSIONS[stem % len(EXTENSIONS)])
                stem += 1
            for name in names[:target]:
                write_sparse(os.path.join(folder, name), rng.randint(1, 4096) * 1024)
            written += min(target, len(names))
            if written >= files:
                return


def make_flat(rng, history, files):
    os.makedirs(history)
    stem = 0
    written = 0
    while written < files:
        for name in versions_of(rng, f"photo{stem:06d}", ".jpg"):
            if written == files:
                break
            write_sparse(os.path.join(history, name), rng.randint(1, 4096) * 1024)
            written += 1
        stem += 1


def main():
    root, files = sys.argv[1], int(sys.argv[2])
    if os.path.exists(os.path.join(root, ".complete")):
        return
    if os.path.exists(root):
        sys.exit(f"{root} exists but is incomplete; remove it first")
    rng = random.Random(files)
    make_history(rng, os.path.join(root, "History"), files)
    make_flat(rng, os.path.join(root, "Flat", "History"), files // 5)
    open(os.path.join(root, ".complete"), "w").close()


if __name__ == "__main__":
    main()
