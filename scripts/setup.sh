#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing and we may.
set -euo pipefail
# libpulse-dev and libasound2-dev give the headers of the sound server's and ALSA's libraries, which the
# program loads at run time; the journeys run PulseAudio, and PipeWire with WirePlumber under a D-Bus bus
# of their own. libical-dev reads and writes iCalendar; calcurse and radicale are the calendar program and
# the calendar server the exchange tests hand our exports to. libcurl and libxml2 carry the sync's HTTP and
# its WebDAV replies; the sync journeys make the server's certificate with openssl and play the phone with curl,
# and systemd's checker reads the packaged timer.
exec "$(dirname "$0")/install-packages.sh" cmake g++ make pkg-config libncurses-dev libpulse-dev libasound2-dev \
  libnova-dev libgtest-dev libbenchmark-dev tmux faketime sox python3 clang libclang-rt-14-dev calendar dpkg-dev \
  man-db mandoc pulseaudio pulseaudio-utils libasound2-plugins pipewire pipewire-pulse wireplumber dbus-daemon strace \
  libical-dev calcurse radicale libcurl4-openssl-dev libxml2-dev openssl curl systemd
