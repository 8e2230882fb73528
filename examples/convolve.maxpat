{
  "patcher": {
    "fileversion": 1,
    "appversion": { "major": 8, "minor": 5, "revision": 0, "architecture": "x64", "modernui": 1 },
    "rect": [ 100.0, 100.0, 800.0, 340.0 ],
    "boxes": [
      {
        "box": {
          "id": "obj-1", "maxclass": "newobj", "text": "stash~ convsrc stash-demo.wav",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "bang" ],
          "patching_rect": [ 20.0, 20.0, 200.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-2", "maxclass": "newobj", "text": "buffer~ convwin 20",
          "numinlets": 1, "numoutlets": 0,
          "patching_rect": [ 240.0, 20.0, 120.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-3", "maxclass": "newobj", "text": "buffer~ convkern 30",
          "numinlets": 1, "numoutlets": 0,
          "patching_rect": [ 380.0, 20.0, 120.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-4", "maxclass": "newobj", "text": "loadbang",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "bang" ],
          "patching_rect": [ 240.0, 60.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-5", "maxclass": "message", "text": "set convkern",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "" ],
          "patching_rect": [ 240.0, 100.0, 90.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-6", "maxclass": "message", "text": "makekernel_trap convwin 0 0.05 0.3 1 882, makekernel_wind convkern convsrc convwin 3000 1323",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "" ],
          "patching_rect": [ 340.0, 100.0, 420.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-7", "maxclass": "newobj", "text": "irforge~",
          "numinlets": 1, "numoutlets": 0,
          "patching_rect": [ 340.0, 140.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-8", "maxclass": "newobj", "text": "phasor~ 0.666646",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 60.0, 100.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-9", "maxclass": "newobj", "text": "stashlookup~ convsrc 0 66152",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 100.0, 200.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-10", "maxclass": "newobj", "text": "tapfold~",
          "numinlets": 1, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 180.0, 60.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-11", "maxclass": "newobj", "text": "qmul~ 0.007",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 20.0, 220.0, 80.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-12", "maxclass": "newobj", "text": "qmul~ 0.3",
          "numinlets": 2, "numoutlets": 1, "outlettype": [ "signal" ],
          "patching_rect": [ 120.0, 220.0, 70.0, 22.0 ]
        }
      },
      {
        "box": {
          "id": "obj-13", "maxclass": "newobj", "text": "dac~ 1 2",
          "numinlets": 2, "numoutlets": 0,
          "patching_rect": [ 20.0, 270.0, 60.0, 22.0 ]
        }
      }
    ],
    "lines": [
      { "patchline": { "source": [ "obj-4", 0 ], "destination": [ "obj-6", 0 ] } },
      { "patchline": { "source": [ "obj-4", 0 ], "destination": [ "obj-5", 0 ] } },
      { "patchline": { "source": [ "obj-6", 0 ], "destination": [ "obj-7", 0 ] } },
      { "patchline": { "source": [ "obj-5", 0 ], "destination": [ "obj-10", 0 ] } },
      { "patchline": { "source": [ "obj-8", 0 ], "destination": [ "obj-9", 0 ] } },
      { "patchline": { "source": [ "obj-9", 0 ], "destination": [ "obj-10", 0 ] } },
      { "patchline": { "source": [ "obj-10", 0 ], "destination": [ "obj-11", 0 ] } },
      { "patchline": { "source": [ "obj-9", 0 ], "destination": [ "obj-12", 0 ] } },
      { "patchline": { "source": [ "obj-11", 0 ], "destination": [ "obj-13", 0 ] } },
      { "patchline": { "source": [ "obj-11", 0 ], "destination": [ "obj-13", 1 ] } },
      { "patchline": { "source": [ "obj-12", 0 ], "destination": [ "obj-13", 0 ] } },
      { "patchline": { "source": [ "obj-12", 0 ], "destination": [ "obj-13", 1 ] } }
    ]
  }
}
