#!/usr/bin/env python3
"""The benchmark's chart: bench/run hands it what it measured.

    bench/chart.py RESULTS.json CHART.svg     (or CHART.png, to look at)

Three panels: the time of one file against the number of strings for
buildstrings, its durable-write floor and msgfmt; the five-language batch
against its parallel floor and five msgfmt at once; and the batch's speed-up
on 1 to N cores. Needs matplotlib (Debian: python3-matplotlib).
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.ticker import ScalarFormatter  # noqa: E402

# The same results give the same file: no random ids, no date.
matplotlib.rcParams["svg.hashsalt"] = "buildstrings-bench"

COLOURS = {"buildstrings": "#1f77b4", "floor": "#7f7f7f", "msgfmt": "#d62728"}


def milliseconds(seconds):
    return seconds * 1e3


def plain_numbers(axis):
    """Tick labels as plain numbers on a logarithmic axis."""
    formatter = ScalarFormatter()
    formatter.set_scientific(False)
    axis.set_major_formatter(formatter)


def one_file(axes, sizes):
    counts = [row["n"] for row in sizes]
    lines = (("buildstrings", "bs", "o-"), ("dd conv=fsync (floor)", "dd", "s--"),
             ("msgfmt -o", "msgfmt", "^:"))
    for label, key, style in lines:
        colour = COLOURS["buildstrings" if key == "bs" else "floor" if key == "dd" else "msgfmt"]
        axes.plot(counts, [milliseconds(row[key]) for row in sizes], style, color=colour,
                  label=label)
    axes.set_xscale("log")
    axes.set_yscale("log")
    plain_numbers(axes.xaxis)
    plain_numbers(axes.yaxis)
    axes.set_xlabel("strings in the file")
    axes.set_ylabel("median time, ms")
    axes.set_title("One file")
    axes.grid(True, which="both", alpha=0.3)
    axes.legend(fontsize="small")


def the_batch(axes, batch):
    labels = ["buildstrings", "5 dd conv=fsync\n(floor)", "5 msgfmt -o"]
    values = [milliseconds(batch["bs"]), milliseconds(batch["floor"]),
              milliseconds(batch["msgfmt"])]
    colours = [COLOURS["buildstrings"], COLOURS["floor"], COLOURS["msgfmt"]]
    bars = axes.bar(labels, values, color=colours)
    for bar, value in zip(bars, values):
        axes.annotate("%.0f ms" % value, (bar.get_x() + bar.get_width() / 2, value),
                      ha="center", va="bottom", fontsize="small")
    axes.set_yscale("log")
    plain_numbers(axes.yaxis)
    axes.set_ylabel("median time, ms")
    axes.set_title("%d languages of %dk strings at once" % (batch["files"], batch["n"] // 1000))
    axes.tick_params(axis="x", labelsize="small")
    axes.grid(True, axis="y", which="both", alpha=0.3)


def the_cores(axes, batch):
    cores = [count for count, _ in batch["cores"]]
    one = batch["cores"][0][1]
    axes.plot(cores, [one / seconds for _, seconds in batch["cores"]], "o-",
              color=COLOURS["buildstrings"], label="the batch")
    axes.plot(cores, cores, ":", color=COLOURS["floor"], label="linear")
    axes.set_xlabel("cores (taskset)")
    axes.set_ylabel("speed-up over one core")
    axes.set_xticks(cores)
    axes.set_title("The batch on 1 to %d cores" % cores[-1])
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize="small")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip())
        return 2
    with open(argv[1]) as data:
        results = json.load(data)
    figure, panels = plt.subplots(1, 3, figsize=(14, 4.2))
    one_file(panels[0], results["sizes"])
    the_batch(panels[1], results["batch"])
    the_cores(panels[2], results["batch"])
    figure.suptitle("buildstrings benchmark: " + results["machine"], fontsize="medium")
    figure.tight_layout()
    if argv[2].endswith(".png"):
        figure.savefig(argv[2], format="png", dpi=110)
    else:
        figure.savefig(argv[2], format="svg", metadata={"Date": None})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
