#!/usr/bin/env python3
"""What a run's peak memory is made of, for the notes of a benchmark row.
rss_peak_mb (VmHWM) is the whole resident set at its peak, mapped libraries
included; the parts are the largest seen in samples taken during the run:
  rss_anon_peak_mb   anonymous pages: heap, stacks, texture storage (ours and the GL driver's)
  rss_file_peak_mb   file pages: the mapped libraries (code and read-only data) and files
  rss_gl_driver_mb   of the libraries, the GL driver's (Mesa, LLVM, the GL dispatch),
                     their code and their relocated data
As a filter, appends them after rss_peak_mb= in the notes of rows on stdin:
  ... | memory_notes.py STATS.json"""
import json
import sys

FIELDS = ("rss_anon_peak_mb", "rss_file_peak_mb", "rss_gl_driver_mb")


def notes(stats):
    """The parts as row notes ("" for a stats file from before they were kept)."""
    return " ".join(f"{k}={stats[k]:.0f}" for k in FIELDS if k in stats)


def add_to_row(line, extra):
    cols = line.rstrip("\n").split("\t")
    if len(cols) < 8 or not extra:
        return line.rstrip("\n")
    words = cols[7].split()
    at = next((i + 1 for i, w in enumerate(words) if w.startswith("rss_peak_mb=")), len(words))
    cols[7] = " ".join(words[:at] + [extra] + words[at:])
    return "\t".join(cols)


def main():
    rows = sys.stdin.readlines()  # first: the stats file is written by the run that prints them
    try:
        extra = notes(json.load(open(sys.argv[1])))
    except (OSError, ValueError, IndexError):
        extra = ""
    for line in rows:
        print(add_to_row(line, extra))


if __name__ == "__main__":
    main()
