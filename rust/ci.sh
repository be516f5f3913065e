#!/usr/bin/env bash
# The crate's CI: its tests with Debian's toolchain (/usr/bin/cargo and rustc
# 1.63, the crate's rust-version) and with the current one first on PATH;
# formatting, lints and docs with the current one; then `cargo package` and a
# scratch project that depends on the packaged file alone, built with both
# toolchains, running the README's first example and comparing what it prints;
# and the package's list from a clone without symlinks. The manifest stands at
# the repository's root (../Cargo.toml); cargo finds it from here.
#
# Crates come from Debian's vendored registry through Cargo configuration made
# here, in a CARGO_HOME of this run's own; the crate itself declares ordinary
# crates.io dependencies. Warnings are errors, Rust and C++ alike.
#
#   rust/ci.sh          needs: apt-get install cargo rustc librust-cc-dev librust-serde-json-dev librust-flate2-dev
set -euo pipefail
cd "$(dirname "$0")"

registry=${PSX_GTE_CARGO_REGISTRY:-/usr/share/cargo/registry}
for tool in /usr/bin/cargo /usr/bin/rustc /usr/bin/rustdoc; do
  if [ ! -x "$tool" ]; then
    echo "rust/ci.sh: no $tool; apt-get install cargo rustc librust-cc-dev librust-serde-json-dev librust-flate2-dev" >&2
    exit 2
  fi
done
# The crates the crate and its tests build with, as Debian packages them.
for crate in cc:librust-cc-dev serde_json:librust-serde-json-dev flate2:librust-flate2-dev; do
  if ! compgen -G "$registry/${crate%%:*}-[0-9]*" >/dev/null; then
    echo "rust/ci.sh: no crate ${crate%%:*} in Debian's registry $registry; apt-get install ${crate#*:}" >&2
    exit 2
  fi
done

# The current toolchain: rustup's, first on PATH (its usual place added when missing).
if [ -x "$HOME/.cargo/bin/cargo" ]; then PATH=$HOME/.cargo/bin:$PATH; fi
if [ "$(command -v cargo)" = /usr/bin/cargo ]; then
  echo "rust/ci.sh: no current toolchain before Debian's on PATH (rustup's ~/.cargo/bin)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CARGO_HOME=$work/cargo-home
mkdir -p "$CARGO_HOME"
cat >"$CARGO_HOME/config.toml" <<EOF
[source.crates-io]
replace-with = "debian"
[source.debian]
directory = "$registry"
[net]
offline = true
EOF
export RUSTFLAGS="-D warnings" RUSTDOCFLAGS="-D warnings" CXXFLAGS="-Werror"

debian() { RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc /usr/bin/cargo "$@"; }
step() { echo; echo "=== $* ($(date +%T))"; }

# Each toolchain resolves for itself: the current one's Cargo.lock format is
# newer than Debian's cargo reads.
step "Debian's toolchain: $(/usr/bin/rustc --version)"
rm -f ../Cargo.lock
debian test --target-dir target/ci-debian

step "current toolchain: $(rustc --version)"
rm -f ../Cargo.lock
cargo test --target-dir target/ci-current
cargo fmt --check
cargo clippy --target-dir target/ci-current --all-targets -- -W clippy::pedantic
cargo doc --target-dir target/ci-current --no-deps
cargo bench --target-dir target/ci-current --no-run # timings belong to a quiet machine

step "package"
rm -rf target/ci-current/package # a file of an earlier version is not this one
cargo package --target-dir target/ci-current
crate_file=$(ls target/ci-current/package/psx-gte-*.crate)
cargo package --list --target-dir target/ci-current | tee "$work/packaged"
# The README's links to files of the repository lead to files of the package.
for link in $(grep -oE '\]\([^)#: ]+' README.md | cut -c3- | sort -u); do
  grep -qx "$(realpath -m --relative-to=.. "$link")" "$work/packaged" ||
    { echo "rust/ci.sh: README.md links to $link, which the package lacks" >&2; exit 1; }
done
echo "$crate_file: $(stat -c %s "$crate_file") bytes"

step "consumer of $(basename "$crate_file")"
# A registry of Debian's crates and the packaged file, unpacked as Cargo
# unpacks a downloaded crate; the consumer names psx-gte by version only.
local_registry=$work/registry
mkdir -p "$local_registry"
for dir in "$registry"/*/; do ln -s "$dir" "$local_registry/"; done
tar -xzf "$crate_file" -C "$local_registry"
unpacked=$local_registry/$(basename "$crate_file" .crate)
printf '{"files":{},"package":"%s"}\n' "$(sha256sum "$crate_file" | cut -d' ' -f1)" >"$unpacked/.cargo-checksum.json"
consumer=$work/consumer
mkdir -p "$consumer/src" "$consumer/.cargo"
cat >"$consumer/.cargo/config.toml" <<EOF
[source.crates-io]
replace-with = "packaged"
[source.packaged]
directory = "$local_registry"
EOF
version=$(sed -n 's/^version = "\(.*\)"$/\1/p' ../Cargo.toml)
cat >"$consumer/Cargo.toml" <<EOF
[package]
name = "consumer"
version = "0.1.0"
edition = "2021"

[dependencies]
psx-gte = "$version"
EOF
# The README's first Rust block, and the text block after it: what it prints.
awk '/^```rust$/ && !done { inside = 1; next } inside && /^```$/ { exit } inside { print }' README.md >"$consumer/src/main.rs"
awk '/^```rust$/ { seen = 1 } seen && /^```text$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' README.md >"$work/expected"
for toolchain in debian current; do
  rm -f "$consumer/Cargo.lock"
  if [ "$toolchain" = debian ]; then
    (cd "$consumer" && debian run --quiet --target-dir "$work/consumer-$toolchain") >"$work/printed"
  else
    (cd "$consumer" && cargo run --quiet --target-dir "$work/consumer-$toolchain") >"$work/printed"
  fi
  if ! diff -u "$work/expected" "$work/printed"; then
    echo "rust/ci.sh: the README's example built from the package ($toolchain toolchain) printed otherwise" >&2
    exit 1
  fi
  echo "consumer ($toolchain toolchain): the README's example printed what the README shows"
done
rm -f ../Cargo.lock

step "a checkout without symlinks (core.symlinks=false, as on Windows) packages the sources"
git clone -q -c core.symlinks=false .. "$work/checkout"
(cd "$work/checkout" && cargo package --list --allow-dirty) >"$work/listed"
for f in psx/gte.h psx/gte_rtp.cpp psx/private/gte_arith.h rust/src/lib.rs rust/build.rs LICENSE; do
  grep -qx "$f" "$work/listed" || { echo "rust/ci.sh: cargo package --list of a checkout without symlinks lacks $f" >&2; exit 1; }
done
echo "the package of a checkout without symlinks lists $(wc -l <"$work/listed") files, the module's sources among them"
step "done"
