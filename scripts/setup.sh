#!/usr/bin/env bash
# Installs, on Debian, what the build and the tests need and the machine lacks; quiet and quick
# when everything is there. With CI set (or --ci), also what the sanitizer and fuzzing runs need.
set -euo pipefail

packages=(cmake g++ make libgtest-dev libbenchmark-dev libedit-dev srecord binutils tmux)
if [ -n "${CI:-}" ] || [ "${1:-}" = "--ci" ]; then
    packages+=(clang libclang-rt-14-dev time)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: not a Debian machine; install these by hand: ${missing[*]}" >&2
    exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "setup: run as root, or install: ${missing[*]}" >&2
        exit 1
    fi
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
