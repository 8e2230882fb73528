{
  "patcher": {
    "fileversion": 1,
    "appversion": {
      "major": 8,
      "minor": 5,
      "revision": 0,
      "architecture": "x64",
      "modernui": 1
    },
    "rect": [
      100.0,
      100.0,
      1100.0,
      560.0
    ],
    "boxes": [
      {
        "box": {
          "id": "obj-1",
          "maxclass": "newobj",
          "text": "stash~ grainsrc stash-demo.wav",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            20,
            20,
            226.0,
            22.0
          ],
          "outlettype": [
            "bang"
          ]
        }
      },
      {
        "box": {
          "id": "obj-2",
          "maxclass": "newobj",
          "text": "phasor~ 14",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            20,
            60,
            79.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-3",
          "maxclass": "newobj",
          "text": "qbelow~ 0.05",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            20,
            95,
            100.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-4",
          "maxclass": "newobj",
          "text": "pulsegate~ 2000",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            20,
            130,
            121.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-5",
          "maxclass": "newobj",
          "text": "sig~ 180",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            160,
            130,
            72.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-6",
          "maxclass": "newobj",
          "text": "grainalloc~ 3",
          "numinlets": 4,
          "numoutlets": 3,
          "patching_rect": [
            20,
            170,
            107.0,
            22.0
          ],
          "outlettype": [
            "signal",
            "signal",
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-7",
          "maxclass": "newobj",
          "text": "sig~ 0.0251753625",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            600,
            300,
            135.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-8",
          "maxclass": "newobj",
          "text": "sig~ 0.0503507249",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            690,
            300,
            135.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-9",
          "maxclass": "newobj",
          "text": "sig~ 0.0251753625",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            780,
            300,
            135.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-10",
          "maxclass": "newobj",
          "text": "sig~ -1.50365042",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            870,
            300,
            128.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-11",
          "maxclass": "newobj",
          "text": "sig~ 0.60435187",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            960,
            300,
            121.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-12",
          "maxclass": "newobj",
          "text": "sosfilt~",
          "numinlets": 7,
          "numoutlets": 1,
          "patching_rect": [
            420,
            420,
            72.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-13",
          "maxclass": "newobj",
          "text": "qsame~ 1",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            20,
            210,
            72.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-14",
          "maxclass": "newobj",
          "text": "grainclock~",
          "numinlets": 4,
          "numoutlets": 4,
          "patching_rect": [
            20,
            245,
            93.0,
            22.0
          ],
          "outlettype": [
            "signal",
            "signal",
            "signal",
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-15",
          "maxclass": "newobj",
          "text": "stashlookup~ grainsrc 0 12000",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            20,
            285,
            219.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-16",
          "maxclass": "newobj",
          "text": "qmul~ 3.14159265",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            130,
            320,
            128.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-17",
          "maxclass": "newobj",
          "text": "qsine~",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            130,
            350,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-18",
          "maxclass": "newobj",
          "text": "qmul~",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            20,
            385,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-19",
          "maxclass": "newobj",
          "text": "qsame~ 2",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            220,
            210,
            72.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-20",
          "maxclass": "newobj",
          "text": "grainclock~",
          "numinlets": 4,
          "numoutlets": 4,
          "patching_rect": [
            220,
            245,
            93.0,
            22.0
          ],
          "outlettype": [
            "signal",
            "signal",
            "signal",
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-21",
          "maxclass": "newobj",
          "text": "stashlookup~ grainsrc 20000 34000",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            220,
            285,
            247.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-22",
          "maxclass": "newobj",
          "text": "qmul~ 3.14159265",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            330,
            320,
            128.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-23",
          "maxclass": "newobj",
          "text": "qsine~",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            330,
            350,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-24",
          "maxclass": "newobj",
          "text": "qmul~",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            220,
            385,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-25",
          "maxclass": "newobj",
          "text": "qsame~ 3",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            420,
            210,
            72.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-26",
          "maxclass": "newobj",
          "text": "grainclock~",
          "numinlets": 4,
          "numoutlets": 4,
          "patching_rect": [
            420,
            245,
            93.0,
            22.0
          ],
          "outlettype": [
            "signal",
            "signal",
            "signal",
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-27",
          "maxclass": "newobj",
          "text": "stashlookup~ grainsrc 40000 56000",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            420,
            285,
            247.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-28",
          "maxclass": "newobj",
          "text": "qmul~ 3.14159265",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            530,
            320,
            128.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-29",
          "maxclass": "newobj",
          "text": "qsine~",
          "numinlets": 1,
          "numoutlets": 1,
          "patching_rect": [
            530,
            350,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-30",
          "maxclass": "newobj",
          "text": "qmul~",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            420,
            385,
            60.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-31",
          "maxclass": "newobj",
          "text": "qmul~ 0.8",
          "numinlets": 2,
          "numoutlets": 1,
          "patching_rect": [
            420,
            460,
            79.0,
            22.0
          ],
          "outlettype": [
            "signal"
          ]
        }
      },
      {
        "box": {
          "id": "obj-32",
          "maxclass": "newobj",
          "text": "dac~ 1 2",
          "numinlets": 2,
          "numoutlets": 0,
          "patching_rect": [
            420,
            500,
            72.0,
            22.0
          ]
        }
      }
    ],
    "lines": [
      {
        "patchline": {
          "source": [
            "obj-2",
            0
          ],
          "destination": [
            "obj-3",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-3",
            0
          ],
          "destination": [
            "obj-4",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-4",
            0
          ],
          "destination": [
            "obj-6",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-5",
            0
          ],
          "destination": [
            "obj-6",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-7",
            0
          ],
          "destination": [
            "obj-12",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-8",
            0
          ],
          "destination": [
            "obj-12",
            2
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-9",
            0
          ],
          "destination": [
            "obj-12",
            3
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-10",
            0
          ],
          "destination": [
            "obj-12",
            4
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-11",
            0
          ],
          "destination": [
            "obj-12",
            5
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            0
          ],
          "destination": [
            "obj-13",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-13",
            0
          ],
          "destination": [
            "obj-14",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            1
          ],
          "destination": [
            "obj-14",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            2
          ],
          "destination": [
            "obj-14",
            2
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-14",
            1
          ],
          "destination": [
            "obj-15",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-14",
            1
          ],
          "destination": [
            "obj-16",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-16",
            0
          ],
          "destination": [
            "obj-17",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-15",
            0
          ],
          "destination": [
            "obj-18",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-17",
            0
          ],
          "destination": [
            "obj-18",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-18",
            0
          ],
          "destination": [
            "obj-12",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            0
          ],
          "destination": [
            "obj-19",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-19",
            0
          ],
          "destination": [
            "obj-20",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            1
          ],
          "destination": [
            "obj-20",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            2
          ],
          "destination": [
            "obj-20",
            2
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-20",
            1
          ],
          "destination": [
            "obj-21",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-20",
            1
          ],
          "destination": [
            "obj-22",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-22",
            0
          ],
          "destination": [
            "obj-23",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-21",
            0
          ],
          "destination": [
            "obj-24",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-23",
            0
          ],
          "destination": [
            "obj-24",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-24",
            0
          ],
          "destination": [
            "obj-12",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            0
          ],
          "destination": [
            "obj-25",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-25",
            0
          ],
          "destination": [
            "obj-26",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            1
          ],
          "destination": [
            "obj-26",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-6",
            2
          ],
          "destination": [
            "obj-26",
            2
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-26",
            1
          ],
          "destination": [
            "obj-27",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-26",
            1
          ],
          "destination": [
            "obj-28",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-28",
            0
          ],
          "destination": [
            "obj-29",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-27",
            0
          ],
          "destination": [
            "obj-30",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-29",
            0
          ],
          "destination": [
            "obj-30",
            1
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-30",
            0
          ],
          "destination": [
            "obj-12",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-12",
            0
          ],
          "destination": [
            "obj-31",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-31",
            0
          ],
          "destination": [
            "obj-32",
            0
          ]
        }
      },
      {
        "patchline": {
          "source": [
            "obj-31",
            0
          ],
          "destination": [
            "obj-32",
            1
          ]
        }
      }
    ]
  }
}
