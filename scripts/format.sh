#!/usr/bin/env bash
# Formats every C and C++ source of the project with .clang-format (Debian
# package clang-format).
# platform/gb18030_tables.cpp is written by tools/code_page_tables and keeps
# the layout its generator gives it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.cpp' '*.h' ':!:platform/gb18030_tables.cpp' | xargs -0 clang-format -i
