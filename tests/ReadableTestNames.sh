#!/bin/sh
# Every CTest name is made of letters, digits, '_', '.', '/' and '-' only, so `ctest -R` can
# pick a case by what it tests and the name is the same in every build: a parameterised case
# named by the printed bytes of its parameter (struct padding included) fails here.
# usage: ReadableTestNames.sh CTEST BUILD_DIR
set -u
ctest=$1
build=$2
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "ctest listed no tests in $build"; exit 1; }
bad=$(printf '%s\n' "$names" | grep -v '^[A-Za-z0-9_./-]*$')
if [ -n "$bad" ]; then
    echo "these test names are not plain words:"
    printf '%s\n' "$bad" | cut -c1-160
    exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) test names, all plain"
