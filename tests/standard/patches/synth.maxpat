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
     "id": "note",
     "maxclass": "number",
     "numinlets": 1,
     "numoutlets": 2,
     "outlettype": [
      "",
      "bang"
     ],
     "parameter_enable": 1,
     "patching_rect": [
      20,
      60,
      60.0,
      22.0
     ],
     "saved_attribute_attributes": {
      "valueof": {
       "parameter_initial": [
        69
       ],
       "parameter_initial_enable": 1,
       "parameter_longname": "note",
       "parameter_mmax": 127.0,
       "parameter_shortname": "note",
       "parameter_type": 3
      }
     },
     "varname": "note"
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
     "text": "mtof",
     "outlettype": [
      ""
     ]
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
     ],
     "saved_attribute_attributes": {
      "valueof": {
       "parameter_initial": [
        -6.0
       ],
       "parameter_initial_enable": 1,
       "parameter_longname": "live.gain~",
       "parameter_mmax": 6.0,
       "parameter_mmin": -70.0,
       "parameter_shortname": "live.gain~",
       "parameter_type": 0,
       "parameter_unitstyle": 4
      }
     },
     "varname": "live.gain~"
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
      "note",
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
