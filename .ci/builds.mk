# The three builds of .ci/run under one make, so that they share its pool of
# jobs (make -j N): cmake --build, given no count of its own, passes the pool
# on to the make of each build folder. Each line is marked with its preset.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
.PHONY: all release sanitize tsan

all: release sanitize tsan

release sanitize tsan:
	+cmake --build --preset $@ 2>&1 | sed -u 's/^/$@: /'
