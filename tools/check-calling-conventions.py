#!/usr/bin/python3
"""Calling conventions of the 32-bit build, where a C routine (the caller pops its
arguments) and a standard Windows one (the routine pops them) differ; on x86_64 they
are one, so nothing else would notice a mismatch before a 32-bit program crashed.

    check-calling-conventions.py <objdump> <source folder> [--sources DIR...]
                                 --export <dll> <name> <argument bytes the routine pops>...

For each export: its code, followed from its entry through direct jumps, returns
with `ret` when the routine pops nothing and with `ret $N` when it pops N bytes.

In the sources (product folders only): every function pointer type that is named
(`using`, `typedef`) or that an address is converted to (`reinterpret_cast`,
`static_cast`) names its convention. A pointer the compiler fills from a function it
sees is checked by the compiler; one made from an address is not.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

CONVENTIONS = r"(?:WINAPI|CALLBACK|APIENTRY|WINGDIPAPI|STDMETHODCALLTYPE|STDAPICALLTYPE|NTAPI|PASCAL|CDECL|" \
              r"__stdcall|__cdecl|__fastcall|__thiscall|__attribute__\s*\(\(\s*(?:stdcall|cdecl|fastcall)\s*\)\))"
# "( CONVENTION? * name? ) (" : the declarator of a pointer to function.
POINTER_DECLARATOR = re.compile(r"\(\s*(" + CONVENTIONS + r")?\s*\*\s*\w*\s*\)\s*\(")
NAMED_TYPE = re.compile(r"^\s*(?:using\s+\w+\s*=|typedef\b)(.*)$")
CAST = re.compile(r"\b(?:reinterpret_cast|static_cast)\s*<")

failures = []


def fail(message):
    failures.append(message)
    print("check-calling-conventions: " + message, file=sys.stderr)


def export_addresses(path):
    """{name: virtual address} of the DLL's exports, read from its export directory."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(path + " is no PE file")
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x10B:
        raise ValueError(path + " is no 32-bit PE file")
    image_base = struct.unpack_from("<I", data, optional + 28)[0]
    export_rva = struct.unpack_from("<I", data, optional + 96)[0]
    sections = []
    for i in range(sections_count):
        header = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset(rva):
        for start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address %#x outside the sections of %s" % (rva, path))

    directory = offset(export_rva)
    _, _, _, _, _, names_count, functions_rva, names_rva, ordinals_rva = struct.unpack_from("<9I", data, directory + 4)
    exports = {}
    for i in range(names_count):
        name_rva = struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0]
        name = data[offset(name_rva):data.index(b"\0", offset(name_rva))].decode()
        index = struct.unpack_from("<H", data, offset(ordinals_rva) + 2 * i)[0]
        exports[name] = image_base + struct.unpack_from("<I", data, offset(functions_rva) + 4 * index)[0]
    return exports


def instructions(objdump, dll, start, length=4096):
    """(address, mnemonic, operands) from `start` on, as objdump decodes them."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "--start-address=%#x" % start,
                              "--stop-address=%#x" % (start + length), dll],
                             check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if match:
            yield int(match.group(1), 16), match.group(2), match.group(3).strip()


def popped_bytes(objdump, dll, entry):
    """The bytes the routine at `entry` pops on return, following direct jumps."""
    visited = set()
    address = entry
    for _ in range(16):  # jumps followed
        jumped = False
        for at, mnemonic, operands in instructions(objdump, dll, address):
            if at in visited:
                break
            visited.add(at)
            if re.fullmatch(r"ret[lw]?", mnemonic):
                return int(operands.lstrip("$"), 0) if operands else 0
            target = re.fullmatch(r"(0x)?([0-9a-f]+)(\s*<.*>)?", operands) if mnemonic in ("jmp", "jmpl") else None
            if target:
                address = int(target.group(2), 16)
                jumped = True
                break
            if mnemonic.startswith("jmp"):
                raise ValueError("an indirect jump at %#x (%s %s): cannot follow" % (at, mnemonic, operands))
        if not jumped:
            break
    raise ValueError("no return found from %#x" % entry)


def check_export(objdump, dll, name, expected):
    exports = export_addresses(dll)
    if name not in exports:
        fail("%s does not export %s" % (dll, name))
        return
    try:
        popped = popped_bytes(objdump, dll, exports[name])
    except ValueError as error:
        fail("%s in %s: %s" % (name, dll, error))
        return
    kind = "ret" if expected == 0 else "ret $%d" % expected
    if popped != expected:
        fail("%s in %s returns with %s, not %s" % (name, os.path.basename(dll),
                                                 "ret" if popped == 0 else "ret $%d" % popped, kind))
    else:
        print("check-calling-conventions: %s returns with %s" % (name, kind))


def logical_lines(text):
    """(line number, statement text) with comments removed and statements joined up to
    their `;` or `{`, so that a type spread over lines is read whole."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    start_line, pending = 1, ""
    for number, line in enumerate(text.split("\n"), 1):
        if not pending.strip():
            start_line, pending = number, ""
        pending += " " + line
        if re.search(r"[;{}]\s*$", line) or line.strip().startswith("#"):
            yield start_line, pending
            pending = ""
    if pending.strip():
        yield start_line, pending


def cast_targets(statement):
    """The type texts inside reinterpret_cast<...> and static_cast<...>."""
    for match in CAST.finditer(statement):
        depth, i = 1, match.end()
        while i < len(statement) and depth:
            depth += {"<": 1, ">": -1}.get(statement[i], 0)
            i += 1
        yield statement[match.end():i - 1]


def check_sources(top, folders):
    checked = 0
    for folder in folders:
        for root, _, files in os.walk(os.path.join(top, folder)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, file)
                for number, statement in logical_lines(open(path, encoding="utf-8").read()):
                    named = NAMED_TYPE.match(statement)
                    types = [named.group(1)] if named else []
                    types += list(cast_targets(statement))
                    for text in types:
                        for declarator in POINTER_DECLARATOR.finditer(text):
                            checked += 1
                            if not declarator.group(1):
                                fail("%s:%d: a function pointer type without its calling convention: %s"
                                     % (os.path.relpath(path, top), number, " ".join(text.split())))
    print("check-calling-conventions: %d function pointer types in the sources checked" % checked)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("objdump")
    parser.add_argument("top")
    parser.add_argument("--sources", nargs="*", default=["effects", "shell", "wizard", "platform"])
    parser.add_argument("--export", nargs=3, action="append", default=[], metavar=("DLL", "NAME", "BYTES"))
    arguments = parser.parse_args()
    for dll, name, expected in arguments.export:
        check_export(arguments.objdump, dll, name, int(expected))
    check_sources(arguments.top, arguments.sources)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
