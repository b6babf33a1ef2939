#!/usr/bin/python3
"""Every import of a built executable resolves at its first use, read from the file alone.

    check_imports.py EXE --delayed DLL [DLL ...] [--dll-dir DIR]

- Each DLL that the executable imports, at start or late, must exist in Wine's DLLs for the
  executable's machine, and must export every name and ordinal imported from it.
- Each import slot of a DLL loaded late (delay import) must point, until the first call, at
  the thunk that loads the DLL: code inside an executable section that hands that very slot
  to the loader. A slot that points anywhere else sends the first call there.
- Every DLL named after --delayed must be found among the late imports, so that a search that
  finds nothing cannot pass.

The linker records no directory for late imports, so their descriptors are found by their
shape. Prints one line per fault; exits 1 when there is any. Standard library only.
"""
import argparse
import os
import struct
import sys

# Wine's DLLs for each machine.
WINE_DLLS = {0x14C: "/usr/lib/i386-linux-gnu/wine/i386-windows",
             0x8664: "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"}
IMAGE_SCN_MEM_EXECUTE = 0x20000000


class Image:
    """A PE file, addressed by relative virtual address."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, count = struct.unpack_from("<HH", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        self.wide = struct.unpack_from("<H", data, optional)[0] == 0x20B
        self.pointer = 8 if self.wide else 4
        self.base = struct.unpack_from("<Q" if self.wide else "<I", data, optional + (24 if self.wide else 28))[0]
        directories = optional + (112 if self.wide else 96)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(count):
            name, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
            flags = struct.unpack_from("<I", data, optional + optional_size + 40 * i + 36)[0]
            self.sections.append((name.rstrip(b"\0").decode(), rva, max(size, raw_size), raw, raw_size, flags))

    def section(self, rva):
        for section in self.sections:
            if section[1] <= rva < section[1] + section[2]:
                return section
        return None

    def offset(self, rva):
        section = self.section(rva)
        if section is None or rva - section[1] >= section[4]:
            return None
        return section[3] + rva - section[1]

    def u32(self, rva):
        offset = self.offset(rva)
        return None if offset is None else struct.unpack_from("<I", self.data, offset)[0]

    def pointer_at(self, rva):
        offset = self.offset(rva)
        return None if offset is None else struct.unpack_from("<Q" if self.wide else "<I", self.data, offset)[0]

    def text(self, rva, limit=256):
        offset = self.offset(rva)
        if offset is None:
            return None
        end = self.data.find(b"\0", offset, offset + limit)
        return None if end < 0 else self.data[offset:end].decode("ascii", "replace")

    def imported(self, rva):
        """The import named by an entry of an import name table: a name, or an ordinal as int."""
        entry = self.pointer_at(rva)
        if entry >> (63 if self.wide else 31):
            return entry & 0xFFFF
        return self.text(entry + 2)

    def exports(self):
        rva, size = self.directories[0]
        if not size:
            return set(), set()
        base, functions, names, _, name_table = struct.unpack_from("<IIIII", self.data, self.offset(rva) + 16)
        named = {self.text(self.u32(name_table + 4 * i)) for i in range(names)}
        return named, set(range(base, base + functions))


def regular_imports(image):
    """(DLL, [imports]) of the import directory, loaded at start."""
    found = []
    rva = image.directories[1][0]
    while rva and image.u32(rva + 12):
        lookup, _, _, name, first = struct.unpack_from("<IIIII", image.data, image.offset(rva))
        table = lookup or first
        items = []
        while image.pointer_at(table):
            items.append(image.imported(table))
            table += image.pointer
        found.append((image.text(name), items))
        rva += 20
    return found


def delay_descriptors(image):
    """(DLL, IAT rva, INT rva) of each late-import descriptor, found by its shape: attributes 1,
    the DLL's name, the module handle, the address and name tables inside the image, then zeros."""
    found = []
    for _, _, _, raw, raw_size, _ in image.sections:
        for at in range(0, raw_size - 31, 4):
            fields = struct.unpack_from("<8I", image.data, raw + at)
            if fields[0] != 1 or any(fields[5:]):
                continue
            if not all(image.section(field) for field in fields[1:5]):
                continue
            dll = image.text(fields[1], 64)
            if dll and dll.lower().endswith(".dll") and dll.isprintable():
                found.append((dll, fields[3], fields[4]))
    return found


def thunk_slot(image, target):
    """The import slot that the code at target hands to the loader, or None: i686
    "mov eax, slot", x86_64 "lea rax, [rip + slot]"."""
    offset = image.offset(target)
    if offset is None:
        return None
    code = image.data[offset:offset + 7]
    if not image.wide and code[:1] == b"\xb8":
        return struct.unpack_from("<I", code, 1)[0] - image.base
    if image.wide and code[:3] == b"\x48\x8d\x05":
        return target + 7 + struct.unpack_from("<i", code, 3)[0]
    return None


def check(path, delayed, dll_dir):
    with open(path, "rb") as f:
        image = Image(f.read())
    if image.machine not in WINE_DLLS:
        return [f"{path}: machine {image.machine:#x} is neither i686 nor x86_64"]
    dll_dir = dll_dir or WINE_DLLS[image.machine]
    faults = []
    exports = {}

    def resolve(dll, item):
        key = dll.lower()
        if key not in exports:
            dll_path = os.path.join(dll_dir, key)
            if not os.path.exists(dll_path):
                exports[key] = None
                faults.append(f"{dll}: no such DLL in {dll_dir}")
            else:
                with open(dll_path, "rb") as f:
                    exports[key] = Image(f.read()).exports()
        if exports[key] is None:
            return
        named, ordinals = exports[key]
        if isinstance(item, int) and item not in ordinals:
            faults.append(f"{dll}: no export with ordinal {item}")
        elif isinstance(item, str) and item not in named:
            faults.append(f"{dll}: no export named {item}")

    for dll, items in regular_imports(image):
        for item in items:
            resolve(dll, item)

    late = delay_descriptors(image)
    for dll, iat, names in late:
        index = 0
        while image.pointer_at(names + index * image.pointer):
            item = image.imported(names + index * image.pointer)
            resolve(dll, item)
            slot = iat + index * image.pointer
            target = image.pointer_at(slot) - image.base
            section = image.section(target) if target >= 0 else None
            if not section or not section[5] & IMAGE_SCN_MEM_EXECUTE or thunk_slot(image, target) != slot:
                faults.append(f"{dll}: the slot of {item} points at {image.pointer_at(slot):#x}, "
                              "not at the thunk that loads the DLL")
            index += 1
    found = {dll.lower() for dll, _, _ in late}
    for dll in delayed:
        if dll.lower() not in found:
            faults.append(f"{dll}: not among the late imports ({', '.join(sorted(found)) or 'none found'})")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("exe")
    ap.add_argument("--delayed", nargs="*", default=[], help="DLLs that must be loaded late")
    ap.add_argument("--dll-dir", help="Wine's DLLs for the executable's machine (default: found by machine)")
    args = ap.parse_args()
    faults = check(args.exe, args.delayed, args.dll_dir)
    for fault in faults:
        print(f"FAIL {args.exe}: {fault}")
    if not faults:
        print(f"PASS {args.exe}: every import resolves")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
