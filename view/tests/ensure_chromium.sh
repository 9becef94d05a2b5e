#!/usr/bin/env bash
# Makes sure Debian's chromium is there for the browser check of pellatro-view:
# does nothing when it is, installs it with apt-get when it is not (as root).
# Without chromium the browser check skips instead of running.
set -euo pipefail
if command -v chromium >/dev/null 2>&1; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "chromium is missing; install it with: sudo apt-get install -y chromium" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "installing chromium for the browser check" >&2
# The package lists may be old on a fresh machine: refresh them once on failure.
apt-get install -y -q chromium >&2 || { apt-get update -q >&2 && apt-get install -y -q chromium >&2; }
command -v chromium >/dev/null
