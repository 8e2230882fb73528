{
	"patcher": {
		"fileversion": 1,
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "in-a",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						300,
						20,
						60.0,
						22.0
					],
					"comment": "second"
				}
			},
			{
				"box": {
					"id": "in-b",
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
					"id": "in-f",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						500,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "msg-a",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						300,
						60,
						60.0,
						22.0
					],
					"text": "right $1"
				}
			},
			{
				"box": {
					"id": "msg-b",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "left $1"
				}
			},
			{
				"box": {
					"id": "sig",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						400,
						60,
						60.0,
						22.0
					],
					"text": "sig~ 0.25",
					"outlettype": [
						"signal"
					]
				}
			},
			{
				"box": {
					"id": "out-c",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						250,
						120,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "out-d",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						40,
						120,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "out-e",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						400,
						120,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "out-g",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						600,
						120,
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
						"in-a",
						0
					],
					"destination": [
						"msg-a",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"in-b",
						0
					],
					"destination": [
						"msg-b",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"msg-a",
						0
					],
					"destination": [
						"out-c",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"msg-b",
						0
					],
					"destination": [
						"out-d",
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
						"out-e",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"in-f",
						0
					],
					"destination": [
						"out-g",
						0
					]
				}
			}
		]
	}
}