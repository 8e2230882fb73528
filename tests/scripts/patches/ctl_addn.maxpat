{
	"patcher": {
		"fileversion": 1,
		"boxes": [
			{
				"box": {
					"id": "in",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "add",
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "+ #1"
				}
			},
			{
				"box": {
					"id": "snd",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						100,
						60.0,
						22.0
					],
					"text": "s #0-val"
				}
			},
			{
				"box": {
					"id": "rcv",
					"maxclass": "newobj",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						120,
						20,
						60.0,
						22.0
					],
					"text": "r #0-val"
				}
			},
			{
				"box": {
					"id": "pre",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						120,
						60,
						60.0,
						22.0
					],
					"text": "prepend #2"
				}
			},
			{
				"box": {
					"id": "out",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						120,
						100,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "lm",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						220.0,
						20.0,
						60.0,
						22.0
					],
					"text": "loadmess #2"
				}
			},
			{
				"box": {
					"id": "rs",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						220.0,
						60.0,
						60.0,
						22.0
					],
					"text": "s ctl-ready"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"in",
						0
					],
					"destination": [
						"add",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"add",
						0
					],
					"destination": [
						"snd",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"rcv",
						0
					],
					"destination": [
						"pre",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"pre",
						0
					],
					"destination": [
						"out",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"lm",
						0
					],
					"destination": [
						"rs",
						0
					]
				}
			}
		]
	}
}