#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing and we may.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" cmake g++ make pkg-config libncurses-dev portaudio19-dev libnova-dev \
  libgtest-dev libbenchmark-dev tmux faketime sox python3 clang libclang-rt-14-dev calendar dpkg-dev man-db mandoc \
  pulseaudio pulseaudio-utils libasound2-plugins strace
