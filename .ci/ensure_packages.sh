#!/usr/bin/env bash
# Makes sure the machine has the packages .ci/run needs beyond the compiler,
# CMake, GoogleTest and git: the TOML, XML and gzip libraries the build needs
# (libtomlplusplus-dev, libpugixml-dev, zlib1g-dev, and libjs-three, whose
# three.js pellatro-view builds into its 3-D view), clang-format for the
# format check, and what the
# optional checks run or read: Debian's chromium, poppler-utils (pdftotext, for
# the printed pages) and libpng-dev (to read the screenshots) for the browser
# check of pellatro-view, node and npm (Debian's nodejs and npm) for the browser
# test of its 3-D view (.ci/run then runs npm ci for it), admesh for the check of its STL files, and GNU
# parallel, rsync, slurm-wlm and munge for the test of the two ways to run a split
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
installed libjs-three || missing+=(libjs-three)
command -v clang-format >/dev/null 2>&1 || missing+=(clang-format)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v pdftotext >/dev/null 2>&1 || missing+=(poppler-utils)
installed libpng-dev || missing+=(libpng-dev)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v admesh >/dev/null 2>&1 || missing+=(admesh)
command -v parallel >/dev/null 2>&1 || missing+=(parallel)
command -v rsync >/dev/null 2>&1 || missing+=(rsync)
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
installed libtomlplusplus-dev && installed libpugixml-dev && installed zlib1g-dev && installed libjs-three &&
  installed libpng-dev && command -v clang-format >/dev/null && command -v node >/dev/null && command -v npm >/dev/null &&
  command -v chromium >/dev/null && command -v pdftotext >/dev/null && command -v admesh >/dev/null &&
  command -v parallel >/dev/null && command -v rsync >/dev/null && command -v slurmctld >/dev/null && command -v munged >/dev/null
