#!/bin/sh
# The program must build and run on distributions older than the build machine: it may ask the C
# library for no symbol newer than glibc 2.35 (Ubuntu 22.04). Built against a glibc newer than
# 2.36 the symbol versions follow that library's headers, and the check says nothing (77).
program="$1"
built_with="$(getconf GNU_LIBC_VERSION | sed 's/^glibc //')"
newest() { printf '%s\n' "$@" | sort -V | tail -n 1; }
if [ "$(newest "$built_with" 2.36)" != "2.36" ]; then
  echo "built against glibc $built_with: symbol versions say nothing here"
  exit 77
fi
needed="$(objdump -T "$program" | grep -o 'GLIBC_2\.[0-9]*' | sed 's/GLIBC_//' | sort -uV)"
newest_needed="$(newest $needed)"
echo "the program needs glibc $newest_needed"
if [ "$(newest "$newest_needed" 2.35)" != "2.35" ]; then
  objdump -T "$program" | grep -E "GLIBC_2\.(3[6-9]|[4-9][0-9])" >&2
  exit 1
fi
