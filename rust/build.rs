// Compiles the module's C++ sources (psx/*.cpp, the same files every build of
// the module uses) into a static library linked into the crate.
use std::fs;
use std::path::{Path, PathBuf};

fn main() {
    let root = PathBuf::from(std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let psx = root.join("psx");
    check_version(&psx.join("gte.h"));

    let mut build = cc::Build::new();
    build.cpp(true).include(&root).warnings(true).extra_warnings(true);
    // No C++ runtime: the module uses no library code outside the headers.
    build.cpp_link_stdlib(None);
    if build.get_compiler().is_like_msvc() {
        build.flag("/std:c++20");
    } else {
        build.flag("-std=c++20").flag("-fvisibility=hidden").flag("-fvisibility-inlines-hidden");
    }
    // The module is every .cpp file of psx/, as every build of it takes it.
    let mut sources: Vec<PathBuf> = fs::read_dir(&psx)
        .expect("psx/ holds the module's sources")
        .map(|entry| entry.expect("a readable entry of psx/").path())
        .filter(|path| path.extension().map_or(false, |e| e == "cpp"))
        .collect();
    sources.sort();
    assert!(!sources.is_empty(), "no .cpp file in {}", psx.display());
    for source in &sources {
        build.file(source);
    }
    build.compile("psx_gte");

    println!("cargo:rerun-if-changed=psx");
    for input in ["gte.h", "private"] {
        println!("cargo:rerun-if-changed=psx/{input}");
    }
    // For crates that build C against the same module (`links = "psx_gte"`): DEP_PSX_GTE_INCLUDE.
    println!("cargo:include={}", root.display());
}

// The crate's version is the module's: PSX_GTE_VERSION_MAJOR.MINOR.PATCH in psx/gte.h.
fn check_version(header: &Path) {
    let text = fs::read_to_string(header).unwrap_or_else(|e| panic!("cannot read {}: {e}", header.display()));
    let part = |name: &str| -> String {
        let prefix = format!("#define PSX_GTE_VERSION_{name} ");
        text.lines()
            .find_map(|line| line.strip_prefix(prefix.as_str()))
            .map(|value| value.trim().to_string())
            .unwrap_or_else(|| panic!("{} has no PSX_GTE_VERSION_{name}", header.display()))
    };
    let module = format!("{}.{}.{}", part("MAJOR"), part("MINOR"), part("PATCH"));
    let crate_version = std::env::var("CARGO_PKG_VERSION").expect("cargo sets CARGO_PKG_VERSION");
    assert_eq!(crate_version, module, "Cargo.toml's version must be the module's (psx/gte.h)");
}
