# Sourced by the scripts that measure against FFmpeg: installs FFmpeg with
# apt-get when it is missing, builds tavrel-tool in $build when it is not
# there, sets $tool and the offscreen platform.
if ! command -v ffmpeg > /dev/null; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends ffmpeg
fi
tool="$build/src/tavrel-tool"
if [ ! -x "$tool" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$build" --target tavrel-tool
fi
export QT_QPA_PLATFORM=offscreen
