#!/usr/bin/env bash
# Installs the newest yt-dlp release into Lorvane's tools folder when it is newer than the one
# in use.
#
#   update-ytdlp.sh TOOLS_FOLDER [CURRENT_YTDLP]
#
# Prints one sentence for the user on standard output and exits 0 when the check worked, whether
# or not anything was installed; exits non-zero on any failure (details go to standard error).
# A download is installed only after it matches the SHA-256 sum the release publishes with it.
# LORVANE_YTDLP_RELEASES names the release site (default: yt-dlp's GitHub releases).
set -euo pipefail

tools_folder=${1:?"usage: update-ytdlp.sh TOOLS_FOLDER [CURRENT_YTDLP]"}
current_program=${2:-}
releases=${LORVANE_YTDLP_RELEASES:-https://github.com/yt-dlp/yt-dlp/releases}
releases=${releases%/}

# Plain HTTP only when the release site itself is given that way (a local mirror).
protocols='=https'
if [[ $releases == http://* ]]; then
    protocols='=http,https'
fi
fetch() {
    curl --fail --silent --show-error --proto "$protocols" --proto-redir "$protocols" --connect-timeout 15 "$@"
}

# The release site answers .../latest with a redirect to .../tag/VERSION.
latest=$(fetch --max-time 30 --output /dev/null --write-out '%{redirect_url}' "$releases/latest")
version=${latest##*/}
# The version becomes part of a file name: accept nothing but a release number.
if [[ ! $version =~ ^[0-9]{4}\.[0-9]{2}\.[0-9]{2}(\.[0-9]+)?$ ]]; then
    echo "no release version in the answer: '$latest'" >&2
    exit 1
fi

current_version=""
if [[ -n $current_program && -x $current_program ]]; then
    current_version=$(timeout 60 "$current_program" --version 2>/dev/null | head -n 1 | tr -d '[:space:]') ||
        current_version=""
fi
if [[ -n $current_version ]]; then
    newest=$(printf '%s\n%s\n' "$current_version" "$version" | sort -V | tail -n 1)
    if [[ $newest == "$current_version" ]]; then
        echo "yt-dlp $current_version is up to date."
        exit 0
    fi
fi

case $(uname -m) in
x86_64) asset=yt-dlp_linux ;;
aarch64 | arm64) asset=yt-dlp_linux_aarch64 ;;
*) asset=yt-dlp ;;
esac

mkdir -p -- "$tools_folder"
# Downloads wait in a hidden folder next to their destination, so that the final step is a rename.
work=$(mktemp -d "$tools_folder/.update.XXXXXX")
trap 'rm -rf -- "$work"' EXIT

fetch --location --max-time 60 --output "$work/SHA2-256SUMS" "$releases/download/$version/SHA2-256SUMS"
fetch --location --max-time 1800 --speed-limit 1024 --speed-time 60 --output "$work/$asset" \
    "$releases/download/$version/$asset"

expected=$(awk -v name="$asset" '$2 == name || $2 == "*" name { print tolower($1); exit }' "$work/SHA2-256SUMS")
actual=$(sha256sum -- "$work/$asset" | cut -d ' ' -f 1)
if [[ ! $expected =~ ^[0-9a-f]{64}$ || $expected != "$actual" ]]; then
    rm -f -- "$work/$asset"
    echo "the download of yt-dlp $version does not match its published checksum" >&2
    exit 1
fi

chmod 755 -- "$work/$asset"
mv -f -- "$work/$asset" "$tools_folder/yt-dlp-$version"
echo "Installed yt-dlp $version. New downloads will use it."
