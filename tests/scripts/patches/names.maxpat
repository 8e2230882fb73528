{
  "patcher": {
    "boxes": [
      {"box": {"id": "obj-1", "maxclass": "message", "text": "hello", "varname": "greet",
               "numinlets": 2, "numoutlets": 1, "patching_rect": [20, 20, 50, 22]}},
      {"box": {"id": "obj-2", "maxclass": "newobj", "text": "print out", "numinlets": 1, "numoutlets": 0,
               "patching_rect": [20, 60, 60, 22]}},
      {"box": {"id": "obj-3", "maxclass": "newobj", "text": "p inner", "varname": "inner",
               "numinlets": 0, "numoutlets": 2, "patching_rect": [120, 20, 60, 22],
               "patcher": {
                 "boxes": [
                   {"box": {"id": "obj-1", "maxclass": "message", "text": "deep $1", "varname": "msg",
                            "numinlets": 2, "numoutlets": 1, "patching_rect": [20, 20, 50, 22]}},
                   {"box": {"id": "obj-2", "maxclass": "newobj", "text": "phasor~ 1000", "varname": "ph",
                            "numinlets": 2, "numoutlets": 1, "patching_rect": [120, 20, 70, 22]}},
                   {"box": {"id": "obj-3", "maxclass": "newobj", "text": "outlet", "numinlets": 1,
                            "numoutlets": 0, "patching_rect": [20, 80, 30, 22]}},
                   {"box": {"id": "obj-4", "maxclass": "newobj", "text": "outlet", "numinlets": 1,
                            "numoutlets": 0, "patching_rect": [120, 80, 30, 22]}}
                 ],
                 "lines": [
                   {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
                   {"patchline": {"source": ["obj-2", 0], "destination": ["obj-4", 0]}}
                 ]}}}
      ,{"box": {"id": "obj-4", "maxclass": "newobj", "text": "relay", "varname": "abs",
               "numinlets": 1, "numoutlets": 1, "patching_rect": [220, 20, 40, 22]}}
    ],
    "lines": [
      {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}
    ]
  }
}
