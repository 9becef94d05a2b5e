#!/usr/bin/env bash
# Makes sure the browser check of pellatro-view has what it runs and reads:
# Debian's chromium, poppler-utils (pdftotext, for the printed pages) and
# libpng-dev (to read the screenshots); and admesh, which reads the pieces'
# STL files in their test. Does nothing when they are there, installs the
# missing ones with apt-get when they are not (as root). Without chromium or
# pdftotext the browser check skips instead of running; without libpng it is
# not built; without admesh the STL files are checked by the test's own rules.
set -euo pipefail
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v pdftotext >/dev/null 2>&1 || missing+=(poppler-utils)
command -v admesh >/dev/null 2>&1 || missing+=(admesh)
dpkg-query -W -f='${Status}' libpng-dev 2>/dev/null | grep -q "install ok installed" || missing+=(libpng-dev)
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing for the browser check: ${missing[*]}; install them in a root shell with:" \
    "apt-get install -y ${missing[*]}, or with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "installing ${missing[*]} for the browser check" >&2
# The package lists may be old on a fresh machine: refresh them once on failure.
apt-get install -y -q "${missing[@]}" >&2 || { apt-get update -q >&2 && apt-get install -y -q "${missing[@]}" >&2; }
command -v chromium >/dev/null && command -v pdftotext >/dev/null
