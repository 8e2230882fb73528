{
  "patcher": {
    "fileversion": 1,
    "appversion": { "major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1 },
    "rect": [ 100.0, 100.0, 480.0, 320.0 ],
    "boxes": [
      {
        "box": {
          "id": "obj-1", "maxclass": "newobj", "text": "stash~ stashdemo stash-demo.wav",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "bang" ],
          "patching_rect": [ 20.0, 20.0, 200.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-2", "maxclass": "newobj", "text": "loadbang",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "bang" ],
          "patching_rect": [ 240.0, 20.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-3", "maxclass": "message", "text": "interp hermite",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "" ],
          "patching_rect": [ 240.0, 60.0, 90.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-4", "maxclass": "newobj", "text": "phasor~ 0.666646",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 60.0, 100.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-5", "maxclass": "newobj", "text": "stashlookup~ stashdemo 0 66152",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 110.0, 200.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-6", "maxclass": "newobj", "text": "dac~ 1 2",
          "numinlets": 2, "numoutlets": 0,
          "patching_rect": [ 20.0, 160.0, 60.0, 22.0 ]
        }
      }
    ],
    "lines": [
      { "patchline": { "source": [ "obj-2", 0 ], "destination": [ "obj-3", 0 ] } },
      { "patchline": { "source": [ "obj-3", 0 ], "destination": [ "obj-5", 0 ] } },
      { "patchline": { "source": [ "obj-4", 0 ], "destination": [ "obj-5", 0 ] } },
      { "patchline": { "source": [ "obj-5", 0 ], "destination": [ "obj-6", 0 ] } },
      { "patchline": { "source": [ "obj-5", 0 ], "destination": [ "obj-6", 1 ] } }
    ]
  }
}
