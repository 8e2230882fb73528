{
 "patcher": {
  "fileversion": 1,
  "rect": [
   0,
   0,
   400,
   400
  ],
  "boxes": [
   {
    "box": {
     "id": "lb",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 1,
     "patching_rect": [
      20,
      20,
      60.0,
      22.0
     ],
     "text": "loadbang"
    }
   },
   {
    "box": {
     "id": "note",
     "maxclass": "message",
     "numinlets": 2,
     "numoutlets": 1,
     "patching_rect": [
      20,
      60,
      60.0,
      22.0
     ],
     "text": "69"
    }
   },
   {
    "box": {
     "id": "sig",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 1,
     "patching_rect": [
      20,
      100,
      60.0,
      22.0
     ],
     "text": "sig~"
    }
   },
   {
    "box": {
     "id": "mtof",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 1,
     "patching_rect": [
      20,
      140,
      60.0,
      22.0
     ],
     "text": "mtof~"
    }
   },
   {
    "box": {
     "id": "osc",
     "maxclass": "newobj",
     "numinlets": 2,
     "numoutlets": 1,
     "patching_rect": [
      20,
      180,
      60.0,
      22.0
     ],
     "text": "cycle~"
    }
   },
   {
    "box": {
     "id": "amp",
     "maxclass": "newobj",
     "numinlets": 2,
     "numoutlets": 1,
     "patching_rect": [
      20,
      220,
      60.0,
      22.0
     ],
     "text": "*~ 0.25"
    }
   },
   {
    "box": {
     "id": "gain",
     "maxclass": "live.gain~",
     "numinlets": 2,
     "numoutlets": 3,
     "patching_rect": [
      20,
      260,
      60.0,
      22.0
     ]
    }
   },
   {
    "box": {
     "id": "dac",
     "maxclass": "ezdac~",
     "numinlets": 2,
     "numoutlets": 0,
     "patching_rect": [
      20,
      300,
      60.0,
      22.0
     ]
    }
   }
  ],
  "lines": [
   {
    "patchline": {
     "source": [
      "lb",
      0
     ],
     "destination": [
      "note",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "note",
      0
     ],
     "destination": [
      "sig",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "sig",
      0
     ],
     "destination": [
      "mtof",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "mtof",
      0
     ],
     "destination": [
      "osc",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "osc",
      0
     ],
     "destination": [
      "amp",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "amp",
      0
     ],
     "destination": [
      "gain",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "amp",
      0
     ],
     "destination": [
      "gain",
      1
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "gain",
      0
     ],
     "destination": [
      "dac",
      0
     ]
    }
   },
   {
    "patchline": {
     "source": [
      "gain",
      1
     ],
     "destination": [
      "dac",
      1
     ]
    }
   }
  ]
 }
}
