# What Python's xml.etree reads of a DFXML export: a line for the document, one per volume
# ("volume name|label|serial|format") and one per file object ("file tags in order|filename|
# filesize|mtime|md5|sha1"). tst_dfxml compares them field by field.
import sys, xml.etree.ElementTree as ET
ns = {"d": "http://www.forensicswiki.org/wiki/Category:Digital_Forensics_XML", "v": "https://voldex.invalid/dfxml"}
root = ET.parse(sys.argv[1]).getroot()
print(root.tag.split("}")[1], root.get("version"), root.find("d:creator/d:program", ns).text)
for volume in root.findall("d:volume", ns):
    print("volume", "|".join(volume.findtext(f, "", ns) for f in ("v:name", "v:label", "v:serial", "d:ftype_str")))
    for obj in volume.findall("d:fileobject", ns):
        tags = ",".join(child.tag.split("}")[1] for child in obj)
        digests = {h.get("type"): h.text for h in obj.findall("d:hashdigest", ns)}
        print("file", "|".join([tags] + [obj.findtext(f, "", ns) for f in ("d:filename", "d:filesize", "d:mtime")]
                               + [digests.get("md5", ""), digests.get("sha1", "")]))
