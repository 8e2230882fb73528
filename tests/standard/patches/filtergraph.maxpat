{
 "patcher": {
  "fileversion": 1,
  "rect": [0, 0, 600, 400],
  "boxes": [
   {
    "box": {
     "id": "obj-1",
     "maxclass": "filtergraph~",
     "nfilters": 1,
     "numinlets": 8,
     "numoutlets": 7,
     "outlettype": ["list", "float", "float", "float", "float", "list", "int"],
     "parameter_enable": 0,
     "patching_rect": [20, 60, 256, 128],
     "setfilter": [0, 3, 1, 0, 0, 800.0, 1.0, 2.0, 20.0, 20000.0, 0.0625, 16.0, 0.01, 100.0]
    }
   },
   {
    "box": {
     "id": "obj-2",
     "maxclass": "message",
     "numinlets": 2,
     "numoutlets": 1,
     "outlettype": [""],
     "patching_rect": [300, 20, 40, 22],
     "text": "0."
    }
   },
   {
    "box": {
     "id": "obj-3",
     "maxclass": "newobj",
     "numinlets": 6,
     "numoutlets": 1,
     "outlettype": ["signal"],
     "patching_rect": [20, 220, 120, 22],
     "text": "biquad~"
    }
   },
   {
    "box": {
     "id": "obj-4",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 0,
     "patching_rect": [160, 220, 60, 22],
     "text": "print coefficients"
    }
   },
   {
    "box": {
     "id": "obj-5",
     "maxclass": "newobj",
     "numinlets": 1,
     "numoutlets": 0,
     "patching_rect": [240, 220, 60, 22],
     "text": "print display"
    }
   }
  ],
  "lines": [
   {"patchline": {"destination": ["obj-3", 0], "source": ["obj-1", 0]}},
   {"patchline": {"destination": ["obj-4", 0], "source": ["obj-1", 0]}},
   {"patchline": {"destination": ["obj-5", 0], "source": ["obj-1", 4]}},
   {"patchline": {"destination": ["obj-5", 0], "source": ["obj-1", 5]}},
   {"patchline": {"destination": ["obj-5", 0], "source": ["obj-1", 6]}},
   {"patchline": {"destination": ["obj-1", 7], "source": ["obj-2", 0]}}
  ]
 }
}
