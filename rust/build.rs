// Compiles the module's C++ sources (psx/*.cpp, the same files every build of
// the module uses) into a static library linked into the crate.
use std::fs;
use std::path::{Path, PathBuf};

fn main() {
    // The manifest stands at the repository's root (and at the package's): psx/ beside it.
    let root = PathBuf::from(std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let psx = root.join("psx");
    check_version(&psx.join("gte.h"));
    let out_dir = PathBuf::from(std::env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));

    let mut build = cc::Build::new();
    // The link lines are printed below: cc's own output would list its environment.
    build.cpp(true).include(&root).warnings(true).extra_warnings(true).cargo_metadata(false);
    // No C++ runtime: the module uses no library code outside the headers.
    build.cpp_link_stdlib(None);
    if build.get_compiler().is_like_msvc() {
        build.flag("/std:c++20");
    } else {
        build.flag("-std=c++20").flag("-fvisibility=hidden").flag("-fvisibility-inlines-hidden");
    }
    check_compiler(&build, &out_dir);

    // The module is every .cpp file of psx/, as every build of it takes it.
    let mut sources: Vec<PathBuf> = fs::read_dir(&psx)
        .unwrap_or_else(|e| fail(&format!("psx-gte: the module's sources are missing: {} ({e})", psx.display())))
        .map(|entry| entry.expect("a readable entry of psx/").path())
        .filter(|path| path.extension().map_or(false, |e| e == "cpp"))
        .collect();
    sources.sort();
    if sources.is_empty() {
        fail(&format!("psx-gte: no .cpp file in {}", psx.display()));
    }
    for source in &sources {
        build.file(source);
    }
    if let Err(e) = build.try_compile("psx_gte") {
        fail(&format!("psx-gte: compiling the module failed: {e}"));
    }
    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=psx_gte");

    println!("cargo:rerun-if-changed=psx");
    for input in ["gte.h", "private"] {
        println!("cargo:rerun-if-changed=psx/{input}");
    }
    for variable in ["CXX", "CXXFLAGS"] {
        println!("cargo:rerun-if-env-changed={variable}");
    }
    // For crates that build C against the same module (`links = "psx_gte"`): DEP_PSX_GTE_INCLUDE.
    println!("cargo:include={}", root.display());
}

// The build's failure in one line, not a dump of the build's environment.
fn fail(message: &str) -> ! {
    eprintln!("{message}");
    std::process::exit(1);
}

// A file that only a C++20 compiler takes, compiled as the module will be; the
// compiler's own complaints are not shown, the line saying what to do is.
fn check_compiler(build: &cc::Build, out_dir: &Path) {
    let probe = out_dir.join("cxx20_probe.cpp");
    let text = "#if __cplusplus <= 201703L && !(defined(_MSVC_LANG) && _MSVC_LANG > 201703L)\n\
                #error not C++20\n#endif\nconsteval int psx_gte_probe() { return 20; }\n\
                int psx_gte_cxx20_probe() { return psx_gte_probe(); }\n";
    fs::write(&probe, text).unwrap_or_else(|e| fail(&format!("psx-gte: cannot write {}: {e}", probe.display())));
    let compiler = build.clone().warnings(false).extra_warnings(false).get_compiler();
    let mut command = compiler.to_command();
    if compiler.is_like_msvc() {
        command.arg("/c").arg(format!("/Fo{}", out_dir.join("cxx20_probe.obj").display()));
    } else {
        command.arg("-c").arg("-o").arg(out_dir.join("cxx20_probe.o"));
    }
    if !command.arg(&probe).output().map_or(false, |run| run.status.success()) {
        fail(&format!("psx-gte needs a C++20 compiler: set CXX (tried {})", compiler.path().display()));
    }
}

// The crate's version is the module's: PSX_GTE_VERSION_MAJOR.MINOR.PATCH in psx/gte.h.
fn check_version(header: &Path) {
    let text = fs::read_to_string(header)
        .unwrap_or_else(|e| fail(&format!("psx-gte: the module's sources are missing: {} ({e})", header.display())));
    let part = |name: &str| -> String {
        let prefix = format!("#define PSX_GTE_VERSION_{name} ");
        text.lines().find_map(|line| line.strip_prefix(prefix.as_str())).map_or_else(
            || fail(&format!("psx-gte: {} has no PSX_GTE_VERSION_{name}", header.display())),
            |v| v.trim().to_string(),
        )
    };
    let module = format!("{}.{}.{}", part("MAJOR"), part("MINOR"), part("PATCH"));
    let crate_version = std::env::var("CARGO_PKG_VERSION").expect("cargo sets CARGO_PKG_VERSION");
    if crate_version != module {
        fail(&format!("psx-gte: Cargo.toml's version {crate_version} must be the module's, {module} (psx/gte.h)"));
    }
}
