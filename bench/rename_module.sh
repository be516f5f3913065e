#!/bin/sh
# One build of the module as a single object whose interface is renamed, so
# that several builds of it link into one program (gte_builds) and are timed
# side by side: every symbol it defines gets PREFIX_ in front
# (PREFIX_psx_gte_command), and all but the interface become local, so no two
# builds share any code or table.
#   bench/rename_module.sh PREFIX OUTPUT OBJECT...
set -eu
if [ $# -lt 3 ]; then
    echo "usage: rename_module.sh PREFIX OUTPUT OBJECT..." >&2
    exit 2
fi
prefix=$1 out=$2
shift 2
: "${LD:=ld}" "${NM:=nm}" "${OBJCOPY:=objcopy}"
# Group members become plain sections: a group's signature would otherwise
# make the linker keep one build's copy of a template for all of them.
"$LD" -r --force-group-allocation -o "$out.partial" "$@"
"$NM" -g --defined-only "$out.partial" | awk -v p="$prefix" '{ print $3, p "_" $3 }' >"$out.names"
"$OBJCOPY" --redefine-syms="$out.names" "$out.partial" "$out.renamed"
"$NM" -g --defined-only "$out.renamed" | awk -v p="$prefix" 'index($3, p "_psx_gte_") != 1 { print $3 }' >"$out.local"
"$OBJCOPY" --localize-symbols="$out.local" "$out.renamed" "$out"
rm -f "$out.partial" "$out.renamed" "$out.names" "$out.local"
if "$NM" -g --defined-only "$out" | awk -v p="$prefix" 'index($3, p "_") != 1 { bad = 1 } END { exit !bad }'; then
    echo "rename_module.sh: $out still defines a global symbol without ${prefix}_" >&2
    exit 1
fi
