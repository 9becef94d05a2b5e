#!/usr/bin/env bash
# Makes sure the machine has the packages .ci/run needs beyond the compiler,
# CMake, GoogleTest and git: the TOML, XML and gzip libraries the build needs
# (libtomlplusplus-dev, libpugixml-dev, zlib1g-dev), clang-format for the
# format check, and what the
# optional checks run or read: Debian's chromium, poppler-utils (pdftotext, for
# the printed pages) and libpng-dev (to read the screenshots) for the browser
# check of pellatro-view, admesh for the check of its STL files, and GNU
# parallel, slurm-wlm and munge for the test of the two ways to run a split
# search (tools/parts_tools_test.sh). Does
# nothing when they are there; installs the missing ones with apt-get when they
# are not (as root), and otherwise names them and fails.
# Without chromium or pdftotext the browser check skips instead of running;
# without libpng it is not built.
set -euo pipefail

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
installed libtomlplusplus-dev || missing+=(libtomlplusplus-dev)
installed libpugixml-dev || missing+=(libpugixml-dev)
installed zlib1g-dev || missing+=(zlib1g-dev)
command -v clang-format >/dev/null 2>&1 || missing+=(clang-format)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v pdftotext >/dev/null 2>&1 || missing+=(poppler-utils)
installed libpng-dev || missing+=(libpng-dev)
command -v admesh >/dev/null 2>&1 || missing+=(admesh)
command -v parallel >/dev/null 2>&1 || missing+=(parallel)
command -v slurmctld >/dev/null 2>&1 || missing+=(slurm-wlm)
command -v munged >/dev/null 2>&1 || missing+=(munge)
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing for .ci/run: ${missing[*]}; install them in a root shell with:" \
    "apt-get install -y ${missing[*]}, or with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "installing ${missing[*]} for .ci/run" >&2
# The package lists may be old on a fresh machine: refresh them once on failure.
apt-get install -y -q "${missing[@]}" >&2 || { apt-get update -q >&2 && apt-get install -y -q "${missing[@]}" >&2; }
installed libtomlplusplus-dev && installed libpugixml-dev && installed zlib1g-dev && installed libpng-dev && command -v clang-format >/dev/null &&
  command -v chromium >/dev/null && command -v pdftotext >/dev/null && command -v admesh >/dev/null &&
  command -v parallel >/dev/null && command -v slurmctld >/dev/null && command -v munged >/dev/null
