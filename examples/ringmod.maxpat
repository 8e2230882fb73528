{
  "patcher": {
    "fileversion": 1,
    "appversion": { "major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1 },
    "rect": [ 100.0, 100.0, 520.0, 440.0 ],
    "boxes": [
      {
        "box": {
          "id": "obj-1", "maxclass": "newobj", "text": "sig~ 57",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 20.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-2", "maxclass": "newobj", "text": "qnote2hz~",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 60.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-3", "maxclass": "newobj", "text": "cycle~",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 100.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-4", "maxclass": "newobj", "text": "sig~ 64",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 160.0, 20.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-5", "maxclass": "newobj", "text": "qnote2hz~",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 160.0, 60.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-6", "maxclass": "newobj", "text": "cycle~",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 160.0, 100.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-7", "maxclass": "newobj", "text": "qmul~",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 150.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-8", "maxclass": "newobj", "text": "qmul~ 2.5",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 190.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-9", "maxclass": "newobj", "text": "qsine~",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 230.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-10", "maxclass": "newobj", "text": "phasor~ 0.5",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 300.0, 100.0, 80.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-11", "maxclass": "newobj", "text": "qmul~ -30",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 300.0, 150.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-12", "maxclass": "newobj", "text": "qdec2lin~",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 300.0, 190.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-13", "maxclass": "newobj", "text": "qmul~",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 280.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-14", "maxclass": "newobj", "text": "qmul~ 0.3",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 320.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-15", "maxclass": "newobj", "text": "dac~ 1 2",
          "numinlets": 2, "numoutlets": 0, "outlettype": [ ],
          "patching_rect": [ 20.0, 370.0, 60.0, 22.0 ]
        }
      }
    ],
    "lines": [
      { "patchline": { "source": [ "obj-1", 0 ], "destination": [ "obj-2", 0 ] } },
      { "patchline": { "source": [ "obj-2", 0 ], "destination": [ "obj-3", 0 ] } },
      { "patchline": { "source": [ "obj-4", 0 ], "destination": [ "obj-5", 0 ] } },
      { "patchline": { "source": [ "obj-5", 0 ], "destination": [ "obj-6", 0 ] } },
      { "patchline": { "source": [ "obj-3", 0 ], "destination": [ "obj-7", 0 ] } },
      { "patchline": { "source": [ "obj-6", 0 ], "destination": [ "obj-7", 1 ] } },
      { "patchline": { "source": [ "obj-7", 0 ], "destination": [ "obj-8", 0 ] } },
      { "patchline": { "source": [ "obj-8", 0 ], "destination": [ "obj-9", 0 ] } },
      { "patchline": { "source": [ "obj-10", 0 ], "destination": [ "obj-11", 0 ] } },
      { "patchline": { "source": [ "obj-11", 0 ], "destination": [ "obj-12", 0 ] } },
      { "patchline": { "source": [ "obj-9", 0 ], "destination": [ "obj-13", 0 ] } },
      { "patchline": { "source": [ "obj-12", 0 ], "destination": [ "obj-13", 1 ] } },
      { "patchline": { "source": [ "obj-13", 0 ], "destination": [ "obj-14", 0 ] } },
      { "patchline": { "source": [ "obj-14", 0 ], "destination": [ "obj-15", 0 ] } },
      { "patchline": { "source": [ "obj-14", 0 ], "destination": [ "obj-15", 1 ] } }
    ]
  }
}
