#!/bin/sh
# make deb: the Debian package of one build, for one processor.
#
#   sh tools/deb.sh <out dir> <build dir> <debian arch>
#
# <debian arch> is amd64, arm64, armhf or i386, and the build's programs must
# be built for it. Writes <out dir>/wpservice_<version>_<arch>.deb, built with
# dpkg-deb from the build's install tree (stripped) and packaging/debian/:
#   /usr/bin/ndxbuild, dirserv, wpdump, wp-reindex
#   /usr/lib/<triplet>/fbb/server/dirserv   a link to /usr/bin/dirserv, where
#       the BBS's package looks for servers (its default sdir)
#   /lib/systemd/system/wp-reindex.service, wp-reindex.timer
#   /usr/share/man/man1/*.1.gz, /usr/share/doc/wpservice/ (README.md.gz,
#       copyright, changelog.gz), /usr/share/lintian/overrides/wpservice
# The version is the CMake project version, read from the build's cache; the
# changelog's date and every file's time are those of the last commit, so
# that the same sources give the same package.
set -eu

say() {
  printf '%s\n' "$*"
}

if [ $# -ne 3 ]; then
  say "usage: sh tools/deb.sh <out dir> <build dir> <amd64|arm64|armhf|i386>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
build=$2
arch=$3

# Per processor: the multiarch triplet of the BBS's folders, and the ELF class
# and machine its programs carry.
case "$arch" in
  amd64) triplet=x86_64-linux-gnu elf_class=2 elf_machine=62 ;;
  arm64) triplet=aarch64-linux-gnu elf_class=2 elf_machine=183 ;;
  armhf) triplet=arm-linux-gnueabihf elf_class=1 elf_machine=40 ;;
  i386) triplet=i386-linux-gnu elf_class=1 elf_machine=3 ;;
  *) say "deb: unknown architecture '$arch' (amd64, arm64, armhf or i386)" >&2; exit 2 ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  say "deb: $build is not a configured build folder" >&2
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { say "deb: $build/CMakeCache.txt names no project version" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps gzip; do
  command -v "$tool" >/dev/null 2>&1 || { say "deb: $tool is missing (sh tools/ensure_deps.sh deb)" >&2; exit 1; }
done
mkdir -p "$1"
out=$(cd "$1" && pwd -P)

stamp=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)
[ -n "$stamp" ] || stamp=$(date +%s)

stage=$(mktemp -d "${TMPDIR:-/tmp}/wpservice-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM
root=$stage/root
doc=$root/usr/share/doc/wpservice

# ---- The tree -------------------------------------------------------------------

cmake --install "$build" --prefix "$root/usr" --strip >/dev/null
# The build's own strip (a cross build's for its processor) also drops the
# compiler's .comment notes, as Debian's packaging helpers do.
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
for program in ndxbuild dirserv wpdump wp-reindex; do
  file=$root/usr/bin/$program
  [ -f "$file" ] || { say "deb: $build installs no bin/$program" >&2; exit 1; }
  class=$(od -An -tu1 -j 4 -N 1 "$file" | tr -d ' ')
  machine=$(od -An -tu2 -j 18 -N 2 "$file" | tr -d ' ')
  if [ "$(od -An -c -j 1 -N 3 "$file" | tr -d ' ')" != ELF ] || [ "$class" != "$elf_class" ] ||
    [ "$machine" != "$elf_machine" ]; then
    say "deb: $build/bin/$program is not built for $arch; build it for $arch first" >&2
    exit 1
  fi
  [ -z "$strip" ] || "$strip" --remove-section=.comment "$file"
done

mkdir -p "$root/usr/lib/$triplet/fbb/server"
ln -s ../../../../bin/dirserv "$root/usr/lib/$triplet/fbb/server/dirserv"

mkdir -p "$root/lib/systemd/system"
cp "$source_dir/packaging/debian/wp-reindex.service" "$source_dir/packaging/debian/wp-reindex.timer" \
  "$root/lib/systemd/system/"

gzip -9n "$root"/usr/share/man/man1/*.1
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
cp "$source_dir/packaging/debian/lintian-overrides" "$root/usr/share/lintian/overrides/wpservice"
gzip -9n <"$source_dir/README.md" >"$doc/README.md.gz"
cp "$source_dir/packaging/debian/copyright" "$doc/copyright"
date=$(LC_ALL=C date -u -R -d "@$stamp")
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/" "$source_dir/packaging/debian/changelog.in" |
  gzip -9n >"$doc/changelog.gz"

# ---- The control files ------------------------------------------------------------

# dpkg-shlibdeps reads a source package's control file; one is made for it.
# The programs are linked statically where the toolchain allows, and then it
# names nothing.
mkdir -p "$stage/src/debian"
printf 'Source: wpservice\n\nPackage: wpservice\nArchitecture: any\n' >"$stage/src/debian/control"
depends=$(cd "$stage/src" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O -e"$root/usr/bin/ndxbuild" -e"$root/usr/bin/dirserv" \
  -e"$root/usr/bin/wpdump" -e"$root/usr/bin/wp-reindex" 2>"$stage/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || {
  cat "$stage/shlibdeps.log" >&2
  say "deb: dpkg-shlibdeps failed" >&2
  exit 1
}
[ -z "$depends" ] || depends="Depends: $depends
"

mkdir -p "$root/DEBIAN"
size=$(du -k -s --apparent-size "$root" | cut -f1)
awk -v version="$version" -v arch="$arch" -v size="$size" -v depends="$depends" '
  { gsub(/@VERSION@/, version); gsub(/@ARCH@/, arch); gsub(/@INSTALLED_SIZE@/, size)
    if (index($0, "@DEPENDS@")) { sub(/@DEPENDS@/, ""); printf "%s", depends }
    print }' "$source_dir/packaging/debian/control.in" >"$root/DEBIAN/control"
sed "s/@TRIPLET@/$triplet/g" "$source_dir/packaging/debian/postinst" >"$root/DEBIAN/postinst"
cp "$source_dir/packaging/debian/prerm" "$source_dir/packaging/debian/postrm" "$root/DEBIAN/"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -print | sed 's|^\./||' | LC_ALL=C sort |
  xargs md5sum >DEBIAN/md5sums)

chmod -R u=rwX,go=rX "$root"
chmod 0755 "$root/DEBIAN/postinst" "$root/DEBIAN/prerm" "$root/DEBIAN/postrm"
find "$root" -exec touch -h -d "@$stamp" {} +

deb=$out/wpservice_${version}_$arch.deb
rm -f "$deb"
SOURCE_DATE_EPOCH=$stamp dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
say "deb: $deb"
